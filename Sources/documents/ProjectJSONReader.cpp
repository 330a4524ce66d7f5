/*
 * Parses project text with simdjson and fills a TranscriptionProject key by key, or returns a
 * ScoreloomError. Just the syntax, the root type and the "format" value can fail the read; below
 * that, small typed readers return an empty optional for a missing or mistyped member, and the
 * caller picks the default or skips the entry. The list readers share arrayOfObjects and build on
 * number, integer and string. Elements are views into the parser's memory, so they are used within
 * read and their contents are copied into Qt types.
 */
#include "documents/ProjectJSONReader.h"

#include "documents/ProjectErrors.h"
#include "documents/ProjectRhythmRepair.h"
#include "model/NumericConversion.h"
#include "model/UUIDText.h"

#include <simdjson.h>

#include <cmath>
#include <limits>

namespace {

using Element = simdjson::dom::element;
using Type = simdjson::dom::element_type;
// A member that may be missing.
using Value = std::optional<Element>;

// at_key reports an error both for an absent key and for an element that is no object, so callers
// needn't check the type of the object first.
Value member(const Element &object, const char *name)
{
    Element value;
    if (object.at_key(name).get(value) != simdjson::SUCCESS)
        return std::nullopt;
    return value;
}

// Passes absence along, so a lookup inside a missing object gives a missing member instead of
// dereferencing an empty optional.
Value member(const Value &object, const char *name)
{
    return object ? member(*object, name) : std::nullopt;
}

// simdjson types a literal by how it is written: 4 is INT64 and 4.0 is DOUBLE. Accepting the three
// types lets a whole number stand where a real is expected.
bool isNumber(const Element &value)
{
    const Type type = value.type();
    return type == Type::DOUBLE || type == Type::INT64 || type == Type::UINT64;
}

std::optional<double> number(const Value &value)
{
    double result = 0;
    // get_double converts the integer types as well, so one path serves the three number types.
    if (!value || !isNumber(*value) || value->get_double().get(result) != simdjson::SUCCESS)
        return std::nullopt;
    return result;
}

// Goes through double, so 4.9 gives 4 and a number beyond the range of int gives the nearest limit
// instead of overflowing.
std::optional<int> integer(const Value &value)
{
    const std::optional<double> n = number(value);
    if (!n)
        return std::nullopt;
    return numeric::saturatingTruncateInt(*n);
}

// Clamps to the range of quint32 after truncation: -5 gives 0 and 5000000000 gives 4294967295.
quint32 unsigned32(double value)
{
    const qint64 whole = numeric::saturatingTruncate(value);
    constexpr qint64 upper = std::numeric_limits<quint32>::max();
    return quint32(whole < 0 ? 0 : (whole > upper ? upper : whole));
}

// A JSON null is not a string, so it reads the same as a missing key. The length is passed on
// because the text may hold embedded null characters.
std::optional<QString> string(const Value &value)
{
    std::string_view text;
    if (!value || value->get_string().get(text) != simdjson::SUCCESS)
        return std::nullopt;
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::optional<bool> boolean(const Value &value)
{
    bool flag = false;
    if (!value || value->get_bool().get(flag) != simdjson::SUCCESS)
        return std::nullopt;
    return flag;
}

// The elements of an array of objects; a missing key, another type, or an
// array holding anything but objects gives none.
std::optional<simdjson::dom::array> arrayOfObjects(const Value &value)
{
    simdjson::dom::array array;
    if (!value || value->get_array().get(array) != simdjson::SUCCESS)
        return std::nullopt;
    // Checked for the whole array up front, so one stray number among the objects discards the
    // list, and callers can look up members without testing each element.
    for (const Element element : array) {
        if (element.type() != Type::OBJECT)
            return std::nullopt;
    }
    return array;
}

QList<PitchBendPoint> bendCurve(const Value &value)
{
    const std::optional<simdjson::dom::array> array = arrayOfObjects(value);
    if (!array)
        return {};
    QList<PitchBendPoint> points;
    points.reserve(qsizetype(array->size()));
    for (const Element element : *array) {
        const std::optional<double> position = number(member(element, "position"));
        const std::optional<double> semitones = number(member(element, "semitones"));
        // Positions run from 0 to 1 with both ends allowed. A point outside is dropped, not
        // clamped, and the rest of the curve is kept.
        if (!position || !semitones || *position < 0 || *position > 1)
            continue;
        points.append({*position, *semitones});
    }
    // The file may list the points in any order; the curve is handed on through the sorting
    // helper.
    return PitchBendPoint::sortedByPosition(std::move(points));
}

// Serves both the edited and the generated notes, which differ in the status given to a note that
// stores none. Entries keep the order of the file.
QList<MIDINotePreview> notes(const Value &value, const QString &defaultStatus)
{
    const std::optional<simdjson::dom::array> array = arrayOfObjects(value);
    if (!array)
        return {};
    QList<MIDINotePreview> result;
    result.reserve(qsizetype(array->size()));
    for (const Element object : *array) {
        const std::optional<double> start = number(member(object, "start"));
        const std::optional<double> end = number(member(object, "end"));
        const std::optional<int> pitch = integer(member(object, "pitch"));
        if (!start || !end || !pitch)
            continue;
        MIDINotePreview note;
        note.id = string(member(object, "id")).value_or(QString());
        // A null QString stands for an id that was missing or not a string. The fresh UUID means
        // that such a note gets a different id on each read.
        if (note.id.isNull())
            note.id = newUUIDString();
        note.start = *start;
        note.end = *end;
        note.pitch = *pitch;
        note.velocity = integer(member(object, "velocity")).value_or(96);
        note.annotationStatus = string(member(object, "status")).value_or(defaultStatus);
        note.pitchBends = bendCurve(member(object, "pitch_bends"));
        result.append(std::move(note));
    }
    return result;
}

QList<PedalEvent> pedals(const Value &value)
{
    const std::optional<simdjson::dom::array> array = arrayOfObjects(value);
    if (!array)
        return {};
    QList<PedalEvent> result;
    result.reserve(qsizetype(array->size()));
    for (const Element object : *array) {
        const std::optional<double> time = number(member(object, "time"));
        // The time alone is required; an event without a value is kept with value 0.
        if (!time)
            continue;
        QString id = string(member(object, "id")).value_or(QString());
        if (id.isNull())
            id = newUUIDString();
        result.append({std::move(id), *time, integer(member(object, "value")).value_or(0)});
    }
    return result;
}

QList<ImportedMIDITempoEvent> tempoEvents(const Value &value)
{
    QList<ImportedMIDITempoEvent> result;
    if (const std::optional<simdjson::dom::array> array = arrayOfObjects(value)) {
        for (const Element object : *array) {
            const std::optional<double> beat = number(member(object, "beat"));
            const std::optional<double> time = number(member(object, "time"));
            const std::optional<double> bpm = number(member(object, "bpm"));
            // Testing bpm above 0 keeps a zero or negative tempo out of the list, where it could
            // not be turned into a beat length.
            if (beat && time && bpm && *bpm > 0)
                result.append({*beat, *time, *bpm});
        }
    }
    return result;
}

QList<ImportedMIDIMeterEvent> meterEvents(const Value &value)
{
    QList<ImportedMIDIMeterEvent> result;
    if (const std::optional<simdjson::dom::array> array = arrayOfObjects(value)) {
        for (const Element object : *array) {
            const std::optional<double> beat = number(member(object, "beat"));
            const std::optional<double> time = number(member(object, "time"));
            const std::optional<int> numerator = integer(member(object, "numerator"));
            const std::optional<int> denominator = integer(member(object, "denominator"));
            // The same validity rules as for the project's own meter, but a bad entry is left out
            // here: 6/8 is kept, 6/7 is skipped.
            if (beat && time && numerator && denominator && ProjectRhythmRepair::isValidNumerator(*numerator)
                && ProjectRhythmRepair::isValidDenominator(*denominator))
                result.append({*beat, *time, *numerator, *denominator});
        }
    }
    return result;
}

// More lenient than arrayOfObjects: an element that is not a number is passed over by itself, so
// [0.5, "x", 1.0] gives 0.5 and 1.0.
QList<double> numbers(const Value &value)
{
    QList<double> result;
    simdjson::dom::array array;
    if (value && value->get_array().get(array) == simdjson::SUCCESS) {
        result.reserve(qsizetype(array.size()));
        for (const Element element : array) {
            if (const std::optional<double> n = number(element))
                result.append(*n);
        }
    }
    return result;
}

// Each number is truncated by the rule integer uses, so 2.7 becomes 2.
QList<int> integers(const Value &value)
{
    QList<int> result;
    for (const double n : numbers(value))
        result.append(numeric::saturatingTruncateInt(n));
    return result;
}

// No object gives no rhythm at all, while an empty object gives one with the 4/4 defaults, passed
// through the repair.
std::optional<ProjectRhythm> rhythm(const Value &value)
{
    if (!value || value->type() != Type::OBJECT)
        return std::nullopt;
    ProjectRhythm stored;
    stored.trimStart = number(member(value, "trim_start")).value_or(0);
    stored.trimEnd = number(member(value, "trim_end"));
    stored.meterNumerator = integer(member(value, "meter_numerator")).value_or(4);
    stored.meterDenominator = integer(member(value, "meter_denominator")).value_or(4);
    // Beats and bar starts go in as read, not stored first, because bar starts are indices into
    // the beats and must be adjusted together with them.
    return ProjectRhythmRepair::repaired(std::move(stored), numbers(member(value, "beats")),
                                         integers(member(value, "bar_starts")));
}

std::optional<ProjectEditorSettings> editor(const Value &value)
{
    if (!value || value->type() != Type::OBJECT)
        return std::nullopt;
    ProjectEditorSettings settings;
    // The two quantize values stay empty when missing, whereas the switches and the controller
    // number fall back to fixed defaults.
    settings.quantizeGrid = integer(member(value, "quantize_grid"));
    settings.quantizeStrength = number(member(value, "quantize_strength"));
    settings.showsMIDIRoll = boolean(member(value, "shows_midi_roll")).value_or(true);
    settings.showsGutter = boolean(member(value, "shows_gutter")).value_or(true);
    settings.controllerLaneCC = integer(member(value, "controller_lane_cc")).value_or(0);
    return settings;
}

// Tells three cases apart: no "audio_unit" key keeps the current instrument, null or an incomplete
// object means none, and an object with its three codes names an instrument.
void readAudioUnit(const Element &root, TranscriptionProject &project)
{
    const Value value = member(root, "audio_unit");
    if (!value) {
        project.audioUnitEntry = ProjectAudioUnitEntry::keepCurrent;
        return;
    }
    // Set before the checks, so that each early return below leaves the entry at none.
    project.audioUnitEntry = ProjectAudioUnitEntry::none;
    if (value->type() != Type::OBJECT)
        return;
    // Read as doubles and not through integer, which would saturate codes above 2147483647. A
    // double holds each 32-bit value exactly.
    const std::optional<double> type = number(member(value, "type"));
    const std::optional<double> subtype = number(member(value, "subtype"));
    const std::optional<double> manufacturer = number(member(value, "manufacturer"));
    if (!type || !subtype || !manufacturer)
        return;
    project.audioUnitEntry = ProjectAudioUnitEntry::instrument;
    project.audioUnit.type = unsigned32(*type);
    project.audioUnit.subtype = unsigned32(*subtype);
    project.audioUnit.manufacturer = unsigned32(*manufacturer);
    project.audioUnit.name = string(member(value, "name")).value_or(QStringLiteral("Audio Unit Instrument"));
}

// Accepts the three known modes, with exact case. Anything else counts as unset, and an empty
// optional equals none of the names.
std::optional<QString> previewMode(const Value &value)
{
    const std::optional<QString> mode = string(value);
    if (mode == QLatin1String("original") || mode == QLatin1String("instrument") || mode == QLatin1String("both"))
        return mode;
    return std::nullopt;
}

} // namespace

ProjectJSONReader::Outcome ProjectJSONReader::read(QByteArrayView text)
{
    // Keys are looked up, never iterated, so a repeated key counts once: the
    // first wins.
    simdjson::dom::parser parser;
    Element document;
    // A default view has a null data pointer, so the parser is given a valid address together with
    // the length 0.
    if (const simdjson::error_code error =
            parser.parse(text.data() ? text.data() : "", std::size_t(text.size())).get(document))
        return ProjectErrors::notJSONError(QString::fromUtf8(simdjson::error_message(error)));
    if (document.type() != Type::OBJECT)
        return ProjectErrors::notAProjectError();
    const std::optional<QString> format = string(member(document, "format"));
    // An empty optional differs from both names, so a missing or mistyped "format" is refused by
    // the same test.
    if (format != QLatin1String("Scoreloom Project") && format != QLatin1String("Scoreloom Transcription"))
        return ProjectErrors::notAProjectError();

    TranscriptionProject project;
    project.format = *format;
    // Stored as read: no version is refused here, and a file without one counts as version 2.
    project.version = integer(member(document, "version")).value_or(2);
    project.sourcePath = string(member(document, "source_path"));
    project.midiSourcePath = string(member(document, "midi_source_path"));
    project.tempoMapSourcePath = string(member(document, "tempo_map_source_path"));
    project.midiTempoEvents = tempoEvents(member(document, "midi_tempo_events"));
    project.midiMeterEvents = meterEvents(member(document, "midi_meter_events"));
    project.sourceProfile = string(member(document, "source_profile")).value_or(QStringLiteral("piano_ai"));
    project.primaryInstrument = string(member(document, "primary_instrument"));
    project.instrumentModel = string(member(document, "instrument_model"));
    project.midiPreviewMode = previewMode(member(document, "midi_preview_mode"));
    // Writes straight into the project, since the entry kind and the instrument's fields are set
    // together.
    readAudioUnit(document, project);
    project.audioUnitStatePath = string(member(document, "audio_unit_state_path"));
    project.duration = number(member(document, "duration")).value_or(0);
    // The two lists are parsed alike; the second argument is the status for notes that carry none.
    project.notes = notes(member(document, "notes"), QStringLiteral("edited"));
    project.generatedDiagnosticNotes = notes(member(document, "generated_diagnostic_notes"), QStringLiteral("generated"));
    project.generatedDiagnosticPedals = pedals(member(document, "generated_diagnostic_pedals"));
    project.generatedDiagnosticDate = number(member(document, "generated_diagnostic_date"));
    project.pedalEvents = pedals(member(document, "pedal_events"));
    project.rhythm = rhythm(member(document, "rhythm"));
    project.editor = editor(member(document, "editor"));
    return project;
}
