/*
 * Creates a new float WAV file and appends interleaved samples through libsndfile. createNew
 * checks the format, creates the file with an exclusive open and passes the descriptor to
 * libsndfile; an object exists only if all of that succeeded. Afterwards file_ tells whether the
 * file is open: write needs it, and close gives it up.
 */
#include "platform/FloatWavFile.h"

#include <sndfile.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

SF_INFO floatWavInfo(double sampleRate, int channels)
{
    SF_INFO info{};
    // The header holds whole rates, so 44099.6 becomes 44100.
    info.samplerate = static_cast<int>(std::lround(sampleRate));
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    return info;
}

} // namespace

bool FloatWavFile::isWritableFormat(double sampleRate, int channels)
{
    // The range test is negated so that NaN, which fails both comparisons, is refused too. The
    // upper bound keeps the rounded rate within an int.
    if (!(sampleRate >= 1 && sampleRate <= 1'000'000) || channels < 1)
        return false;
    SF_INFO info = floatWavInfo(sampleRate, channels);
    return sf_format_check(&info) != 0;
}

std::variant<std::unique_ptr<FloatWavFile>, PlatformError> FloatWavFile::createNew(const QString &path,
                                                                                  double sampleRate, int channels)
{
    if (!isWritableFormat(sampleRate, channels))
        return PlatformError{errorDomain, UnsupportedFormat,
                             QStringLiteral("A float WAV file cannot hold %1 channels at %2 Hz.")
                                 .arg(channels)
                                 .arg(sampleRate)};
    const QByteArray encoded = path.toLocal8Bit();
    const int descriptor = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        // Saved at once, because building the message may change errno.
        const int error = errno;
        return PlatformError{errorDomain, error == EEXIST ? AlreadyExists : CannotCreate,
                             QStringLiteral("The file “%1” could not be created: %2")
                                 .arg(path, QString::fromLocal8Bit(std::strerror(error)))};
    }
    SF_INFO info = floatWavInfo(sampleRate, channels);
    // SF_TRUE hands the descriptor over to libsndfile, so sf_close closes it as well.
    SNDFILE *file = sf_open_fd(descriptor, SFM_WRITE, &info, SF_TRUE);
    if (!file) {
        // libsndfile has closed the descriptor it was given to close.
        const QString reason = QString::fromLocal8Bit(sf_strerror(nullptr));
        return PlatformError{errorDomain, CannotCreate,
                             QStringLiteral("The file “%1” could not be created: %2").arg(path, reason)};
    }
    return std::unique_ptr<FloatWavFile>(new FloatWavFile(file, channels));
}

FloatWavFile::FloatWavFile(SNDFILE *file, int channels)
    : file_(file)
    , channels_(channels)
{
}

FloatWavFile::~FloatWavFile()
{
    close();
}

std::optional<QString> FloatWavFile::write(const float *interleaved, std::size_t frames)
{
    if (!file_)
        return QStringLiteral("The file is closed.");
    const sf_count_t written = sf_writef_float(file_, interleaved, static_cast<sf_count_t>(frames));
    // A short write still counts what got through: 300 of 512 frames adds 300 and then returns the
    // error.
    if (written > 0)
        framesWritten_ += static_cast<std::size_t>(written);
    if (written != static_cast<sf_count_t>(frames))
        return QString::fromLocal8Bit(sf_strerror(file_));
    return std::nullopt;
}

void FloatWavFile::close()
{
    if (file_)
        sf_close(file_);
    // Makes a second close, such as the destructor's after an explicit one, do nothing, and makes
    // later writes return an error.
    file_ = nullptr;
}
