#include "services/EngineLineSplitter.h"

#include <QJsonDocument>
#include <QJsonParseError>

QList<QJsonObject> EngineLineSplitter::consume(const QByteArray &bytes)
{
    pending_.append(bytes);
    QList<QJsonObject> events;
    qsizetype lineStart = 0;
    for (qsizetype newline = pending_.indexOf('\n'); newline >= 0; newline = pending_.indexOf('\n', lineStart)) {
        const QByteArray line = pending_.sliced(lineStart, newline - lineStart);
        lineStart = newline + 1;
        if (line.isEmpty())
            continue;
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
        if (parseError.error == QJsonParseError::NoError && document.isObject())
            events.append(document.object());
    }
    pending_.remove(0, lineStart);
    return events;
}
