#pragma once

#include <QByteArray>
#include <QString>

// The last 1,048,576 bytes an engine wrote to its standard error, however much
// it wrote in all.
class EngineErrorTail {
public:
    static constexpr qsizetype capacity = 1'048'576;

    void append(const QByteArray &bytes);

    // The kept bytes as UTF-8, every ill-formed sequence (a character cut at
    // the start included) shown as U+FFFD. Not trimmed.
    QString message() const;

private:
    QByteArray data_;
};
