/*
 * Builds the JSON form of a corrected beat map and saves it, with write passing the output of json
 * straight to the atomic file writer.
 */
#include "documents/BeatFixture.h"

#include "documents/ProjectSaveFile.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

namespace BeatFixture {

QJsonObject json(const Contents &contents)
{
    QJsonArray beats;
    for (const double beat : contents.beats)
        beats.append(beat);
    // A QSet has no fixed order, so the indices are sorted to make equal maps give equal files:
    // {8, 0, 4} becomes [0, 4, 8]. They are not checked against the number of beats.
    QList<int> barStarts(contents.barStarts.begin(), contents.barStarts.end());
    std::sort(barStarts.begin(), barStarts.end());
    QJsonArray downbeats;
    for (const int index : barStarts)
        downbeats.append(index);
    return {
        {QStringLiteral("format_version"), 1},
        {QStringLiteral("source_file"), QFileInfo(contents.sourcePath).fileName()},
        {QStringLiteral("source_path"), contents.sourcePath},
        {QStringLiteral("meter"),
         QJsonObject{{QStringLiteral("numerator"), contents.meterNumerator},
                     {QStringLiteral("denominator"), contents.meterDenominator}}},
        {QStringLiteral("trim"),
         QJsonObject{{QStringLiteral("start"), contents.trimStart}, {QStringLiteral("end"), contents.trimEnd}}},
        {QStringLiteral("beats"), beats},
        {QStringLiteral("downbeat_indices"), downbeats},
    };
}

QString proposedName(const QString &sourcePath)
{
    // completeBaseName drops just the last extension, so "take.v2.wav" proposes
    // "take.v2.beats.json".
    return QFileInfo(sourcePath).completeBaseName() + QStringLiteral(".beats.json");
}

std::optional<QString> write(const QString &path, const Contents &contents)
{
    return writeFileAtomically(path, QJsonDocument(json(contents)).toJson(QJsonDocument::Indented));
}

} // namespace BeatFixture
