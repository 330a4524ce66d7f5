#pragma once

#include "model/ScoreloomError.h"

#include <QString>
#include <QStringList>
#include <variant>

class QNetworkRequest;

// The lower-case file-name extensions the cloud service takes.
inline const QStringList cloudAudioExtensions = {
    QStringLiteral("wav"), QStringLiteral("aif"), QStringLiteral("aiff"), QStringLiteral("caf"),
    QStringLiteral("flac"), QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("aac"),
    QStringLiteral("mp4"), QStringLiteral("m4v"), QStringLiteral("mov"),
};

// The file-name extension of `path` in lower case, as the upload rules read it.
QString cloudUploadExtension(const QString &path);

// A file that may be uploaded: its extension is in the list and its size is
// 1 byte to 256 MiB.
struct CloudUpload {
    static constexpr qint64 maximumBytes = 268435456;
    static inline const QString fileErrorDomain = QStringLiteral("Scoreloom.CloudFile");

    QString path;
    QString extension; // lower case
    qint64 size = 0;

    bool operator==(const CloudUpload &) const = default;

    // The file at `path` checked; a refusal is an EngineClientError::cloud
    // with its text, a size that cannot be read the file system's error.
    static std::variant<CloudUpload, ScoreloomError> check(const QString &path);

    // The upload's own headers, in the order the service reads them.
    void setHeaders(QNetworkRequest &request, const QString &model, bool detectBeats) const;
};
