/*
 * Checks a local file before upload and describes it in the request headers. check yields a
 * CloudUpload or an error; setHeaders then works from the stored extension and size without
 * touching the file again.
 */
#include "services/CloudUpload.h"

#include "services/EngineClientError.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkRequest>
#include <filesystem>
#include <system_error>

// Takes the part after the last dot: "Take.final.WAV" gives "wav". A name without a dot gives an
// empty text, which check refuses.
QString cloudUploadExtension(const QString &path) { return QFileInfo(path).suffix().toLower(); }

std::variant<CloudUpload, ScoreloomError> CloudUpload::check(const QString &path)
{
    const QString extension = cloudUploadExtension(path);
    if (!cloudAudioExtensions.contains(extension))
        return EngineClientError::cloud(QStringLiteral("The cloud converter needs a supported audio or video file."))
            .toError();
    std::error_code failure;
    // This overload reports a missing or unreadable file through `failure` instead of throwing.
    const std::uintmax_t size = std::filesystem::file_size(std::filesystem::path(QFile::encodeName(path).toStdString()), failure);
    if (failure)
        return ScoreloomError{fileErrorDomain, failure.value(), QString::fromStdString(failure.message())};
    // Exactly 268435456 bytes pass, one more does not; an empty file gets the same message.
    if (size == 0 || size > std::uintmax_t(maximumBytes))
        return EngineClientError::cloud(QStringLiteral("Choose a recording no larger than 256 MB for cloud conversion."))
            .toError();
    return CloudUpload{path, extension, qint64(size)};
}

void CloudUpload::setHeaders(QNetworkRequest &request, const QString &model, bool detectBeats) const
{
    request.setRawHeader("Content-Type", "application/octet-stream");
    request.setRawHeader("Content-Length", QByteArray::number(size));
    request.setRawHeader("X-Scoreloom", "beta");
    request.setRawHeader("X-Scoreloom-Model", model.toUtf8());
    request.setRawHeader("X-Scoreloom-Detect-Beats", detectBeats ? "1" : "0");
    // Both spellings go out as one: "song.AIF" is sent as ".aiff".
    const QString sent = extension == QLatin1String("aif") ? QStringLiteral("aiff") : extension;
    request.setRawHeader("X-File-Extension", "." + sent.toUtf8());
}
