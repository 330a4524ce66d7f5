#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <optional>

// What mido, run by Debian's Python, reads from the Standard MIDI File at
// `path`: the summary that Tests/model/data/midi_readback.py prints. None
// when mido refuses the file.
inline std::optional<QJsonObject> midoSummary(const QString &path)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(SCORELOOM_SOURCE_ROOT "/Tests/model/data/midi_readback.py"), path});
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return std::nullopt;
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}
