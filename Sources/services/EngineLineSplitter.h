#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>

// Turns the engine's standard output into event objects. Each event is one
// JSON object on a line ended by 0x0A. Empty lines, text that is not JSON and
// JSON values that are not objects are skipped. Bytes after the last 0x0A wait
// for the rest of their line; a final line without its 0x0A is never delivered.
// A line longer than `longestLine` bytes is skipped as it arrives, so an engine
// that writes without end cannot exhaust the application's memory.
class EngineLineSplitter {
public:
    static constexpr qsizetype defaultLongestLine = qsizetype(128) * 1024 * 1024;

    explicit EngineLineSplitter(qsizetype longestLine = defaultLongestLine) : longestLine_(longestLine) {}

    QList<QJsonObject> consume(const QByteArray &bytes);

private:
    qsizetype longestLine_;
    QByteArray pending_;       // the start of the line being received
    qsizetype scanned_ = 0;    // bytes of pending_ already known to hold no 0x0A
    bool skippingLine_ = false; // the line being received is too long and is dropped
};
