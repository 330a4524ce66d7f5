/*
 * Buffers incoming bytes, cuts them at each 0x0A and parses the complete lines, so one line may
 * arrive spread over several calls.
 */
#include "services/EngineLineSplitter.h"

#include <QJsonDocument>
#include <QJsonParseError>

QList<QJsonObject> EngineLineSplitter::consume(const QByteArray &bytes)
{
    QList<QJsonObject> events;
    qsizetype offset = 0;
    if (skippingLine_) {
        const qsizetype newline = bytes.indexOf('\n');
        if (newline < 0)
            return events;
        skippingLine_ = false;
        offset = newline + 1;
    }
    pending_.append(QByteArrayView(bytes).sliced(offset));

    qsizetype lineStart = 0;
    // With pending_ holding {}, 0x0A and {, the loop parses bytes 0 and 1 and sets lineStart to 3;
    // the { stays with scanned_ at 1, where the next search begins.
    for (qsizetype newline = pending_.indexOf('\n', scanned_); newline >= 0;
         newline = pending_.indexOf('\n', lineStart)) {
        const QByteArrayView line = QByteArrayView(pending_).sliced(lineStart, newline - lineStart);
        lineStart = newline + 1;
        if (line.isEmpty() || line.size() > longestLine_)
            continue;
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray(), &parseError);
        if (parseError.error == QJsonParseError::NoError && document.isObject())
            events.append(document.object());
    }
    pending_.remove(0, lineStart);
    scanned_ = pending_.size();
    // Only the unfinished line is left here, so clearing it loses no complete event.
    if (pending_.size() > longestLine_) {
        pending_.clear();
        scanned_ = 0;
        skippingLine_ = true;
    }
    return events;
}
