#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// A corrected beat map of one audio file, saved as a small JSON file.
namespace BeatFixture {

struct Contents {
    QString sourcePath;
    int meterNumerator = 4;
    int meterDenominator = 4;
    double trimStart = 0;
    double trimEnd = 0;
    QList<double> beats;  // as stored, not shifted by the trim
    QSet<int> barStarts;  // indices into beats
};

QJsonObject json(const Contents &contents);

// The source's name without its extension, then ".beats.json".
QString proposedName(const QString &sourcePath);

// Writes json(contents), sorted and indented, through QSaveFile; the reason
// of a failure.
std::optional<QString> write(const QString &path, const Contents &contents);

} // namespace BeatFixture
