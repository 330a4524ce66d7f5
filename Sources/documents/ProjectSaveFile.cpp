#include "documents/ProjectSaveFile.h"

#include <QSaveFile>

std::optional<QString> writeFileAtomically(const QString &path, const QByteArray &bytes, bool simulateFailure)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (simulateFailure) {
        file.cancelWriting();
        file.commit();
        return QStringLiteral("simulated write failure");
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}
