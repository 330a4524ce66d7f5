#pragma once

#include "audio/AudioInputChoices.h"
#include "model/ScoreloomError.h"
#include "platform/AudioInputBackend.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <variant>

class RecordingTakeWriter;

// The recording engine: one take at a time from the chosen input device and
// channels into a new 32-bit float WAV file. Its reports reach the main thread
// only while their take is the current one, so late blocks of an ended take
// move nothing.
class AudioRecorder : public QObject {
    Q_OBJECT

public:
    static constexpr char errorDomain[] = "ScoreloomRecording";
    enum ErrorCode : int {
        NoActiveChannels = 2,
        UnsupportedFormat = 4,
    };
    // Seconds of input the ring holds while the file catches up.
    static constexpr double ringSeconds = 4;

    explicit AudioRecorder(std::unique_ptr<AudioInputBackend> backend, QObject *parent = nullptr);
    ~AudioRecorder() override;

    // The input devices, sorted by name.
    std::vector<AudioInputDevice> availableInputs();

    struct Take {
        QString path;
        AudioInputChoices::Channels channels; // as recorded: empty means all
    };
    // Starts a take in `folder` (which exists) from the device with `uid`
    // (the system default when empty or not listed), named after `now`.
    // A failure leaves nothing running; a file already created stays.
    std::variant<Take, ScoreloomError> start(const std::optional<QString> &uid,
                                             const AudioInputChoices::Channels &channels, const QString &folder,
                                             const QDateTime &now);
    // Ends the take: the input stops, what is buffered is written and the file
    // is closed. The take's path, or empty when none ran.
    QString stop();
    bool isRecording() const { return writer_ != nullptr; }

    // Main thread, current take only.
    std::function<void(double elapsed, float peak)> onProgress;
    std::function<void(const QString &description)> onWriteError;


private:
    std::variant<Take, ScoreloomError> openTake(const AudioInputChoices::Channels &channels, const QString &folder,
                                                const QDateTime &now);

    std::unique_ptr<AudioInputBackend> backend_;
    std::unique_ptr<RecordingTakeWriter> writer_;
    QString takePath_;
    std::uint64_t take_ = 0; // counts takes; reports carry the one they belong to
};
