/*
 * Turns a TranscriptionProject into indented JSON text with RapidJSON, using the key names that
 * ProjectJSONReader looks up. serialize opens the root object and calls ProjectEmitter once per
 * key; the emitter's methods write the matching value, nested objects and arrays included. The
 * writer is a stream, so each key must be followed by exactly one value and each start by its end.
 * Optional members are written as null or as a default, so the set of keys depends on the Keys
 * argument and not on the data.
 */
#include "documents/ProjectJSONWriter.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cmath>

namespace {

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// Keys are written in sorted order by the order of the calls below.
class ProjectEmitter {
public:
    // Keeps a reference, so the writer must outlive the emitter.
    explicit ProjectEmitter(Writer &writer) : w_(writer) {}

    // Returns the emitter so that the value can be chained to its key, as in
    // key("end").number(note.end).
    ProjectEmitter &key(const char *name)
    {
        w_.Key(name);
        return *this;
    }
    void null() { w_.Null(); }
    void integer(int value) { w_.Int(value); }
    void unsignedInteger(quint32 value) { w_.Uint(value); }
    void boolean(bool value) { w_.Bool(value); }

    void number(double value)
    {
        // JSON has no form for infinity or NaN, and RapidJSON's Double refuses them by default
        // without writing a value, which would leave the key bare. The reader treats the null as a
        // missing number.
        if (std::isfinite(value))
            w_.Double(value);
        else
            w_.Null();
    }

    void string(const QString &value)
    {
        // The bytes need a named variable, because the pointer passed to String must stay valid
        // during the call. Passing the size keeps embedded null characters.
        const QByteArray utf8 = value.toUtf8();
        w_.String(utf8.constData(), rapidjson::SizeType(utf8.size()));
    }

    // An empty optional becomes null, which the reader turns back into an empty optional.
    void optionalString(const std::optional<QString> &value) { value ? string(*value) : null(); }
    void optionalNumber(const std::optional<double> &value) { value ? number(*value) : null(); }
    void optionalInteger(const std::optional<int> &value) { value ? integer(*value) : null(); }

    void note(const MIDINotePreview &note)
    {
        w_.StartObject();
        key("end").number(note.end);
        key("id").string(note.id);
        key("pitch").integer(note.pitch);
        // The value of this key is the array opened next, so nothing is chained here. A note
        // without bends still gets an empty array.
        key("pitch_bends");
        w_.StartArray();
        for (const PitchBendPoint &point : note.pitchBends) {
            w_.StartObject();
            key("position").number(point.position);
            key("semitones").number(point.semitones);
            w_.EndObject();
        }
        w_.EndArray();
        key("start").number(note.start);
        key("status").string(note.annotationStatus);
        key("velocity").integer(note.velocity);
        w_.EndObject();
    }

    void notes(const QList<MIDINotePreview> &notes)
    {
        w_.StartArray();
        for (const MIDINotePreview &n : notes)
            note(n);
        w_.EndArray();
    }

    void pedals(const QList<PedalEvent> &events)
    {
        w_.StartArray();
        for (const PedalEvent &event : events) {
            w_.StartObject();
            key("id").string(event.id);
            key("time").number(event.time);
            key("value").integer(event.value);
            w_.EndObject();
        }
        w_.EndArray();
    }

    void tempoEvents(const QList<ImportedMIDITempoEvent> &events)
    {
        w_.StartArray();
        for (const ImportedMIDITempoEvent &event : events) {
            w_.StartObject();
            // The sorted order of the keys differs from the order of the fields: "bpm" comes
            // before "time" here, while the reader fills beat, time, bpm.
            key("beat").number(event.beat);
            key("bpm").number(event.bpm);
            key("time").number(event.time);
            w_.EndObject();
        }
        w_.EndArray();
    }

    void meterEvents(const QList<ImportedMIDIMeterEvent> &events)
    {
        w_.StartArray();
        for (const ImportedMIDIMeterEvent &event : events) {
            w_.StartObject();
            key("beat").number(event.beat);
            key("denominator").integer(event.denominator);
            key("numerator").integer(event.numerator);
            key("time").number(event.time);
            w_.EndObject();
        }
        w_.EndArray();
    }

    void audioUnit(const TranscriptionProject &project)
    {
        // Both other states give null. A project read with keepCurrent, because its file lacked
        // the key, therefore reads back as none once it has been written.
        if (project.audioUnitEntry != ProjectAudioUnitEntry::instrument) {
            null();
            return;
        }
        w_.StartObject();
        // Written unsigned, since a code above 2147483647 would turn negative as an int.
        key("manufacturer").unsignedInteger(project.audioUnit.manufacturer);
        key("name").string(project.audioUnit.name);
        key("subtype").unsignedInteger(project.audioUnit.subtype);
        key("type").unsignedInteger(project.audioUnit.type);
        w_.EndObject();
    }

    void editor(const ProjectEditorSettings &editor)
    {
        w_.StartObject();
        key("controller_lane_cc").integer(editor.controllerLaneCC);
        key("quantize_grid").optionalInteger(editor.quantizeGrid);
        key("quantize_strength").optionalNumber(editor.quantizeStrength);
        key("shows_gutter").boolean(editor.showsGutter);
        key("shows_midi_roll").boolean(editor.showsMIDIRoll);
        w_.EndObject();
    }

    void rhythm(const ProjectRhythm &rhythm)
    {
        w_.StartObject();
        // "bar_starts" holds whole-number indices and "beats" holds reals; "bar_starts" sorts
        // first because "a" precedes "e".
        key("bar_starts");
        w_.StartArray();
        for (const int index : rhythm.barStarts)
            integer(index);
        w_.EndArray();
        key("beats");
        w_.StartArray();
        for (const double beat : rhythm.beats)
            number(beat);
        w_.EndArray();
        key("meter_denominator").integer(rhythm.meterDenominator);
        key("meter_numerator").integer(rhythm.meterNumerator);
        key("trim_end").optionalNumber(rhythm.trimEnd);
        key("trim_start").number(rhythm.trimStart);
        w_.EndObject();
    }

private:
    Writer &w_;
};

} // namespace

// Returns the complete text as UTF-8. New keys must be inserted at their sorted place in the calls
// below, as nothing sorts them afterwards.
QByteArray ProjectJSONWriter::serialize(const TranscriptionProject &project, Keys keys)
{
    const bool withGenerated = keys == Keys::all;
    rapidjson::StringBuffer buffer;
    // A first estimate to spare repeated growth: 100 notes in total reserve 256 + 360 * 100 =
    // 36256 bytes. The buffer still grows when the text is longer.
    buffer.Reserve(std::size_t(256 + 360 * (project.notes.size() + project.generatedDiagnosticNotes.size())));
    Writer writer(buffer);
    writer.SetIndent(' ', 2);
    ProjectEmitter e(writer);

    writer.StartObject();
    e.key("audio_unit").audioUnit(project);
    e.key("audio_unit_state_path").optionalString(project.audioUnitStatePath);
    e.key("duration").number(project.duration);
    // A project without editor settings is written with the default ones, so it reads back with
    // settings present.
    e.key("editor").editor(project.editor.value_or(ProjectEditorSettings{}));
    e.key("format").string(project.format);
    // For any other Keys value the three keys are left out altogether, not written as null;
    // reading such text gives empty lists and no date.
    if (withGenerated) {
        e.key("generated_diagnostic_date").optionalNumber(project.generatedDiagnosticDate);
        e.key("generated_diagnostic_notes").notes(project.generatedDiagnosticNotes);
        e.key("generated_diagnostic_pedals").pedals(project.generatedDiagnosticPedals);
    }
    e.key("instrument_model").optionalString(project.instrumentModel);
    e.key("midi_meter_events").meterEvents(project.midiMeterEvents);
    // An unset mode is stored as "original" and so reads back as a set one.
    e.key("midi_preview_mode").string(project.midiPreviewMode.value_or(QStringLiteral("original")));
    e.key("midi_source_path").optionalString(project.midiSourcePath);
    e.key("midi_tempo_events").tempoEvents(project.midiTempoEvents);
    e.key("notes").notes(project.notes);
    e.key("pedal_events").pedals(project.pedalEvents);
    e.key("primary_instrument").optionalString(project.primaryInstrument);
    // A missing rhythm is likewise written as a default ProjectRhythm object, not as null.
    e.key("rhythm").rhythm(project.rhythm.value_or(ProjectRhythm{}));
    e.key("source_path").optionalString(project.sourcePath);
    e.key("source_profile").string(project.sourceProfile);
    e.key("tempo_map_source_path").optionalString(project.tempoMapSourcePath);
    e.key("version").integer(project.version);
    writer.EndObject();
    // Copies the text out, because the buffer is local and its memory ends with this function.
    QByteArray text(buffer.GetString(), qsizetype(buffer.GetSize()));
    // RapidJSON ends at the closing brace, so the final line break is added by hand.
    text.append('\n');
    return text;
}
