#pragma once

#include "platform/PlatformError.h"

#include <QString>
#include <cstddef>
#include <memory>
#include <optional>
#include <variant>

typedef struct sf_private_tag SNDFILE;

// A 32-bit float WAV file being written with libsndfile. It is only ever
// created new: a path that already exists is refused, so no file is ever
// truncated. Closing (or destroying) finishes the header.
class FloatWavFile {
public:
    static constexpr char errorDomain[] = "Scoreloom.AudioFile";
    enum ErrorCode : int {
        AlreadyExists = 1,
        CannotCreate = 2,
        UnsupportedFormat = 3,
    };

    static std::variant<std::unique_ptr<FloatWavFile>, PlatformError> createNew(const QString &path, double sampleRate,
                                                                                 int channels);
    // Whether libsndfile can write this rate and channel count as float WAV.
    static bool isWritableFormat(double sampleRate, int channels);

    ~FloatWavFile();
    FloatWavFile(const FloatWavFile &) = delete;
    FloatWavFile &operator=(const FloatWavFile &) = delete;

    // `frames` interleaved frames; the error's text when not all were written.
    std::optional<QString> write(const float *interleaved, std::size_t frames);
    void close();

    int channels() const { return channels_; }
    std::size_t framesWritten() const { return framesWritten_; }

private:
    FloatWavFile(SNDFILE *file, int channels);

    SNDFILE *file_;
    int channels_;
    std::size_t framesWritten_ = 0;
};
