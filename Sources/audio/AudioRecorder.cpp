/*
 * Runs one take at a time from an input backend into a new WAV file. start() ends a running take
 * and picks the device; openTake() settles the channels, creates the file and joins it to the
 * backend through a RecordingTakeWriter, whose own thread does the writing. Reports come back from
 * that thread as queued calls marked with the take number. stop() shuts the chain down from the
 * input end.
 */
#include "audio/AudioRecorder.h"

#include "audio/RecordingTakeWriter.h"
#include "platform/FloatWavFile.h"

#include <QDir>
#include <QPointer>
#include <cmath>
#include <numeric>

namespace {

// Bounds the search for a free name: if attempt 10,000 also finds its file there, that error is
// returned.
constexpr int maximumNameAttempts = 10'000;

ScoreloomError fromPlatform(const PlatformError &error)
{
    return {error.domain, error.code, error.message};
}

} // namespace

AudioRecorder::AudioRecorder(std::unique_ptr<AudioInputBackend> backend, QObject *parent)
    : QObject(parent)
    , backend_(std::move(backend))
{
}

AudioRecorder::~AudioRecorder()
{
    // Members are destroyed writer first, so the input has to stop here or it could still deliver
    // blocks to a writer that is gone.
    stop();
}

std::vector<AudioInputDevice> AudioRecorder::availableInputs()
{
    return AudioInputChoices::sortedByName(backend_->devices());
}

std::variant<AudioRecorder::Take, ScoreloomError> AudioRecorder::start(const std::optional<QString> &uid,
                                                                       const AudioInputChoices::Channels &channels,
                                                                       const QString &folder, const QDateTime &now)
{
    stop();
    // Set before the search, so a uid that is not listed falls back to the default and not to an
    // earlier take's device.
    backend_->useDefaultDevice();
    if (uid) {
        for (const AudioInputDevice &device : backend_->devices()) {
            if (device.uid != *uid)
                continue;
            if (const std::optional<PlatformError> error = backend_->selectDevice(device))
                return ScoreloomError{errorDomain, error->code, QStringLiteral("Could not select ") + device.name};
            break;
        }
    }
    return openTake(channels, folder, now);
}

std::variant<AudioRecorder::Take, ScoreloomError> AudioRecorder::openTake(const AudioInputChoices::Channels &chosen,
                                                                          const QString &folder, const QDateTime &now)
{
    const AudioInputFormat format = backend_->format();
    // Written as a negation so that a NaN rate is refused too.
    if (!(format.sampleRate > 0) || format.channels == 0)
        return ScoreloomError{errorDomain, NoActiveChannels, QStringLiteral("The audio input has no active channels")};
    const AudioInputChoices::Channels recorded
        = AudioInputChoices::recordedChannels(chosen, static_cast<int>(format.channels));
    std::vector<int> fileChannels;
    if (recorded) {
        fileChannels.assign(recorded->begin(), recorded->end());
    } else {
        fileChannels.resize(format.channels);
        std::iota(fileChannels.begin(), fileChannels.end(), 0);
    }
    const int channelCount = static_cast<int>(fileChannels.size());
    if (!FloatWavFile::isWritableFormat(format.sampleRate, channelCount))
        return ScoreloomError{errorDomain, UnsupportedFormat,
                              QStringLiteral("Could not create the selected recording format")};

    std::shared_ptr<FloatWavFile> file;
    QString path;
    for (int attempt = 1; !file; ++attempt) {
        path = QDir(folder).filePath(AudioInputChoices::takeFileName(now, attempt));
        auto created = FloatWavFile::createNew(path, format.sampleRate, channelCount);
        if (auto *made = std::get_if<std::unique_ptr<FloatWavFile>>(&created)) {
            file = std::move(*made);
        } else {
            // Only a name already in use leads to another attempt: with two names taken, the third
            // pass tries the suffix 3. Other errors end the start at once.
            const PlatformError &error = std::get<PlatformError>(created);
            if (error.code != FloatWavFile::AlreadyExists || attempt >= maximumNameAttempts)
                return fromPlatform(error);
        }
    }

    // stop() leaves this number alone, so late reports of a stopped take are turned away by the
    // null writer_, and those of an older take by the number.
    const std::uint64_t take = ++take_;
    const QPointer<AudioRecorder> self(this);
    RecordingTakeWriter::Reports reports;
    reports.written = [self, take](double elapsed, float peak) {
        QMetaObject::invokeMethod(self, [self, take, elapsed, peak] {
            if (self && self->take_ == take && self->writer_ && self->onProgress)
                self->onProgress(elapsed, peak);
        }, Qt::QueuedConnection);
    };
    reports.failed = [self, take](const QString &description) {
        QMetaObject::invokeMethod(self, [self, take, description] {
            if (self && self->take_ == take && self->writer_ && self->onWriteError)
                self->onWriteError(description);
        }, Qt::QueuedConnection);
    };
    // At 48,000 Hz this is 192,000 frames; the lower bound keeps the ring from having no frames.
    const auto ringFrames = static_cast<std::size_t>(std::max(1.0, std::ceil(ringSeconds * format.sampleRate)));
    // The write function shares ownership of the file and holds the last reference once this
    // method returns, so finish() closes the file.
    auto writer = std::make_unique<RecordingTakeWriter>(
        std::move(fileChannels), format.channels, format.sampleRate, ringFrames,
        [file](const float *interleaved, std::size_t frames) { return file->write(interleaved, frames); },
        std::move(reports));
    if (const std::optional<PlatformError> error = backend_->start(*writer, format)) {
        writer->finish();
        return fromPlatform(*error);
    }
    // Kept only once the input runs, so a failed start leaves isRecording() false.
    writer_ = std::move(writer);
    takePath_ = path;
    return Take{path, recorded};
}

QString AudioRecorder::stop()
{
    if (!writer_)
        return {};
    // The input must stop first: finish() then drains a ring that nothing fills any more.
    backend_->stop();
    writer_->finish();
    writer_.reset();
    return std::exchange(takePath_, QString());
}
