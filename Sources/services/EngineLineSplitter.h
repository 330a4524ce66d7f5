#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>

// Turns the engine's standard output into event objects. Each event is one
// JSON object on a line ended by 0x0A. Empty lines, text that is not JSON and
// JSON values that are not objects are skipped. Bytes after the last 0x0A wait
// for the rest of their line; a final line without its 0x0A is never delivered.
class EngineLineSplitter {
public:
    QList<QJsonObject> consume(const QByteArray &bytes);

private:
    QByteArray pending_;
};
