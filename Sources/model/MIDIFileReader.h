#pragma once

#include "model/ImportedMIDIMap.h"
#include "model/MIDINotePreview.h"
#include "model/PedalEvent.h"
#include "model/ScoreloomError.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <variant>

// Reads a Standard MIDI File of any format into the program's own records,
// with every time in seconds through the file's own tempo map.
class MIDIFileReader {
public:
    struct Result {
        QList<MIDINotePreview> notes;   // every track's notes, by start, then pitch
        QList<PedalEvent> pedalEvents;  // controller 64 of every channel, by time
        int trackCount = 0;             // tracks that gave at least one note
        QList<double> beats;            // seconds, ascending
        QSet<int> barStarts;            // indices into beats
        QList<ImportedMIDITempoEvent> tempoEvents; // by beat; may be empty
        QList<ImportedMIDIMeterEvent> meterEvents; // by beat; never empty

        // The latest of the last note end, the last beat and the last pedal
        // event; 0 when there is none of them.
        double duration() const;

        bool operator==(const Result &) const = default;
    };

    using Outcome = std::variant<Result, ScoreloomError>;

    // Errors are in the domain "Scoreloom.MIDIImport": the code is a
    // StandardMIDIFileParser::Status, or beatGridTooLong.
    static Outcome read(const QString &path);

    // Reads the bytes of a file; `fileName` names it in the error message.
    static Outcome read(const QByteArray &bytes, const QString &fileName);

    static constexpr int beatGridTooLong = 9;

    // Sorted by time; an event within 1e-6 s of the one kept before it replaces
    // that one, and otherwise an event that repeats the kept value is dropped.
    static QList<PedalEvent> deduplicatePedal(QList<PedalEvent> events);

    MIDIFileReader() = delete;
};
