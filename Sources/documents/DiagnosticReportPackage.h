#pragma once

#include "model/MIDIExportNote.h"
#include "model/PedalEvent.h"
#include "model/ScoreloomError.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The report package: a directory ending ".scoreloom-report" holding both
// versions of the MIDI, optionally the audio, and the two reports.
namespace DiagnosticReportPackage {

inline constexpr char extension[] = "scoreloom-report";
inline constexpr char errorDomain[] = "Scoreloom.DiagnosticReport";

// The chosen path when its extension is "scoreloom-report" in any case, else
// the chosen path with ".scoreloom-report" appended to the whole name.
QString packagePath(const QString &chosen);

// The name proposed for a report about `namingPath` (the project, else the
// audio): its name without its extension, then "-diagnostic.scoreloom-report".
QString proposedName(const QString &namingPath);

// "source-audio." and the audio's extension in lower case, or "wav".
QString sourceAudioName(const QString &audioPath);

// True when `path` is `packagePath` itself or lies inside it.
bool liesInside(const QString &path, const QString &packagePath);

struct MIDIVersion {
    QList<MIDIExportNote> notes;
    QList<PedalEvent> pedalEvents;
};

struct Contents {
    MIDIVersion generated;
    std::optional<MIDIVersion> corrected; // absent: no "user-corrected.mid"
    double bpm = 120;
    QList<double> beatTimes;
    int meterNumerator = 4;
    int meterDenominator = 4;
    bool percussion = false;
    std::optional<QString> sourceAudioPath; // absent: no copy of the audio
    QByteArray technicalReport;             // JSON
    QString review;
};

// Replaces whatever is at `packagePath` with a new package, writing the
// files in order and stopping at the first failure; the files written before
// it stay. Every file goes through QSaveFile.
std::optional<ScoreloomError> write(const QString &packagePath, const Contents &contents);

} // namespace DiagnosticReportPackage
