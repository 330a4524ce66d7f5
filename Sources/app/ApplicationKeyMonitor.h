#pragma once

#include <QObject>
#include <functional>
#include <optional>

class QKeyEvent;

// Sees every key press and release of the application before any widget or
// menu shortcut does. The handler answers true to consume the event. A press is
// offered at its ShortcutOverride, which Qt sends to the focus widget before it
// matches the menu shortcuts: a consumed press is claimed there, so no shortcut
// fires, and its key press is then swallowed. A release is offered when it
// first reaches its window. Qt hands an ignored key event on to the parent
// widgets, and the filter would otherwise see it again at each of them. While a
// modal dialog or a pop-up menu is open its keys are its own.
class ApplicationKeyMonitor : public QObject {
    Q_OBJECT

public:
    std::function<bool(QKeyEvent *)> handler;

    explicit ApplicationKeyMonitor(QObject *parent = nullptr);

    void install();
    void remove();
    bool isInstalled() const { return installed; }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override;

private:
    bool installed = false;
    std::optional<bool> pressDecision_; // taken at the last ShortcutOverride, for its press
};
