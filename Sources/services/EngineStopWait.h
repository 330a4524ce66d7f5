#pragma once

#include <QObject>
#include <functional>

// Waits for a cancelled engine job to stop before something new starts: checks
// `isBusy` now and then every `intervalMilliseconds`, `attempts` times in all.
// `onStopped` runs at the first check that finds the engine idle, `onGaveUp`
// when no attempt is left. Both run on `context`'s thread, and nothing runs
// once `context` is gone.
struct EngineStopWait {
    std::function<bool()> isBusy;
    std::function<void()> onStopped;
    std::function<void()> onGaveUp;
    int intervalMilliseconds = 100;

    void start(QObject *context, int attempts) const;
};
