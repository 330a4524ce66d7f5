/*
 * Pins down how a project is stored: the JSON that is written, what the reader makes of complete,
 * damaged, partial or extreme text, how stored paths resolve, and how instrument state becomes a
 * property list. Most reader tests wrap a few members with withKeys and pass them to readBack,
 * which ends the whole run on an error; the test that expects errors calls the reader itself. Text
 * that cannot be parsed or lacks the right format marker is refused. Missing or mistyped members
 * instead take defaults, or the entry holding them is dropped.
 */
#include "ProjectFixture.h"
#include "documents/ProjectInstrumentState.h"
#include "documents/ProjectJSONReader.h"
#include "documents/ProjectJSONWriter.h"
#include "documents/ProjectPaths.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>
#include <rapidjson/reader.h>

#include <limits>
#include <vector>

namespace {

// For text that has to be readable. An error ends the program through qFatal with its code and
// message, so std::get is reached only when the outcome holds no error.
TranscriptionProject readBack(const QByteArray &text)
{
    ProjectJSONReader::Outcome outcome = ProjectJSONReader::read(text);
    if (auto *error = std::get_if<ScoreloomError>(&outcome))
        qFatal("unexpected error %d: %s", error->code, qPrintable(error->message));
    return std::get<TranscriptionProject>(outcome);
}

// Takes raw JSON members without the outer braces or a leading comma: "\"duration\": 1" becomes
// {"format": "Scoreloom Project", "duration": 1}. Nothing is checked or escaped, which lets the
// tests pass in broken values on purpose.
QByteArray withKeys(const QByteArray &members)
{
    return "{\"format\": \"Scoreloom Project\"" + (members.isEmpty() ? QByteArray() : ", " + members) + "}";
}

// Checks, event by event, that every object's keys come in ascending order.
struct SortedKeysHandler : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, SortedKeysHandler> {
    // A stack with one entry per open object, holding the last key seen there. Without it, the
    // keys of a nested object would be compared with those of its parent.
    std::vector<std::string> lastKey;
    bool sorted = true;
    // The base class accepts the events that are not redefined here, so values and arrays pass
    // without effect.
    bool StartObject()
    {
        lastKey.emplace_back();
        return true;
    }
    bool Key(const char *text, rapidjson::SizeType length, bool)
    {
        const std::string key(text, length);
        // An empty entry means that no key has come yet in this object. The comparison is strict,
        // so a repeated key also counts as unsorted.
        if (!lastKey.back().empty() && !(lastKey.back() < key))
            sorted = false;
        lastKey.back() = key;
        // Parsing goes on even after a wrong order, so a false result from Parse means broken JSON
        // and the order is reported by sorted alone.
        return true;
    }
    bool EndObject(rapidjson::SizeType)
    {
        // Brings the parent's last key back to the top, so its next key is compared with the right
        // one.
        lastKey.pop_back();
        return true;
    }
};

} // namespace

class ProjectFileTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void fullProjectReadsBackFieldByField()
    {
        const TranscriptionProject written = fullProjectFixture();
        const TranscriptionProject read = readBack(ProjectJSONWriter::serialize(written));
        // Comparing single fields first makes a failure name the field that was lost; the
        // comparison of whole projects at the end covers whatever else operator== looks at.
        QCOMPARE(read.sourcePath, written.sourcePath);
        QCOMPARE(read.midiSourcePath, written.midiSourcePath);
        QCOMPARE(read.tempoMapSourcePath, written.tempoMapSourcePath);
        QCOMPARE(read.midiTempoEvents, written.midiTempoEvents);
        QCOMPARE(read.midiMeterEvents, written.midiMeterEvents);
        QCOMPARE(read.sourceProfile, written.sourceProfile);
        QCOMPARE(read.primaryInstrument, written.primaryInstrument);
        QCOMPARE(read.instrumentModel, written.instrumentModel);
        QCOMPARE(read.midiPreviewMode, written.midiPreviewMode);
        QCOMPARE(read.audioUnitEntry, written.audioUnitEntry);
        QCOMPARE(read.audioUnit, written.audioUnit);
        QCOMPARE(read.audioUnitStatePath, written.audioUnitStatePath);
        QCOMPARE(read.duration, written.duration);
        QCOMPARE(read.notes, written.notes);
        QCOMPARE(read.generatedDiagnosticNotes, written.generatedDiagnosticNotes);
        QCOMPARE(read.generatedDiagnosticPedals, written.generatedDiagnosticPedals);
        QCOMPARE(read.generatedDiagnosticDate, written.generatedDiagnosticDate);
        QCOMPARE(read.pedalEvents, written.pedalEvents);
        QCOMPARE(read.rhythm, written.rhythm);
        QCOMPARE(read.editor, written.editor);
        QVERIFY(read == written);
    }

    void writesEveryKeySortedWithNullForAbsentValues_data()
    {
        QTest::addColumn<bool>("emptyPackage");
        QTest::addColumn<int>("keyCount");
        // The counts are of top-level keys, so adding a key to the writer or removing one means
        // changing them here. An empty package has three fewer, generated_diagnostic_notes among
        // them.
        QTest::newRow("saved project") << false << 21;
        QTest::newRow("empty package") << true << 18;
    }

    void writesEveryKeySortedWithNullForAbsentValues()
    {
        QFETCH(bool, emptyPackage);
        QFETCH(int, keyCount);
        TranscriptionProject project = fullProjectFixture();
        // Clears optional values so that the test can tell a key written as null from one left
        // out; a key left out would also make the count too small.
        project.sourcePath.reset();
        project.instrumentModel.reset();
        project.audioUnitEntry = ProjectAudioUnitEntry::none;
        // Relies on the fixture having an editor, as the optional is dereferenced without a check.
        project.editor->quantizeGrid.reset();
        project.generatedDiagnosticDate.reset();
        const QByteArray text = ProjectJSONWriter::serialize(
            project, emptyPackage ? ProjectJSONWriter::Keys::emptyPackage : ProjectJSONWriter::Keys::all);

        const QJsonObject object = QJsonDocument::fromJson(text).object();
        QCOMPARE(object.size(), keyCount);
        QCOMPARE(object.contains("generated_diagnostic_notes"), !emptyPackage);
        // value() returns Undefined for a missing key, and isNull() is false for that, so this
        // fails for an absent key as well as for one with a value.
        for (const char *key : {"source_path", "instrument_model", "audio_unit"})
            QVERIFY2(object.value(key).isNull(), key);
        QVERIFY(object.value("editor").toObject().value("quantize_grid").isNull());
        QCOMPARE(object.value("version").toInteger(), 2);
        // Fixes the layout too: an indent of two spaces, with audio_unit as the first key.
        QVERIFY(text.startsWith("{\n  \"audio_unit\": null,\n"));

        // QJsonObject sorts its keys itself and so cannot show the order in the file. The raw text
        // is therefore parsed again as a stream of events.
        rapidjson::Reader reader;
        SortedKeysHandler handler;
        rapidjson::StringStream stream(text.constData());
        QVERIFY(reader.Parse(stream, handler));
        QVERIFY(handler.sorted);
    }

    void damagedFilesGiveTheirError_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("code");
        const QByteArray full = ProjectJSONWriter::serialize(fullProjectFixture());
        // Code 4 stands for text that does not parse. Code 1, further down, stands for valid JSON
        // without the right format marker.
        QTest::newRow("truncated project.json") << full.left(full.size() / 2) << 4;
        QTest::newRow("empty file") << QByteArray() << 4;
        QTest::newRow("NaN as text") << withKeys("\"duration\": NaN") << 4;
        QTest::newRow("Infinity as text") << withKeys("\"rhythm\": {\"trim_end\": Infinity}") << 4;
        // The largest double is about 1.8e308, so this number has no finite value. 1e300 still
        // fits and is accepted, as hugeNumbersSaturate shows.
        QTest::newRow("number beyond double") << withKeys("\"duration\": 1e400") << 4;
        QTest::newRow("invalid UTF-8") << withKeys("\"primary_instrument\": \"\xff\xfe\"") << 4;
        // The object before the "x" is complete and valid, so the reader has to look past its end
        // to refuse this.
        QTest::newRow("trailing garbage") << withKeys("") + "x" << 4;
        // A parser that recursed once per bracket could run out of stack here; the reader has to
        // return an error instead.
        QTest::newRow("deep nesting") << QByteArray(200000, '[') << 4;
        QTest::newRow("missing format") << QByteArray("{\"version\": 2}") << 1;
        QTest::newRow("format of wrong type") << QByteArray("{\"format\": 2}") << 1;
        // Differs from the right marker only in the lower case "p", so the comparison has to be
        // exact.
        QTest::newRow("other format") << QByteArray("{\"format\": \"Scoreloom project\"}") << 1;
        // The marker is right but sits inside an array, and only an object is accepted at the top
        // level.
        QTest::newRow("top-level array") << QByteArray("[{\"format\": \"Scoreloom Project\"}]") << 1;
    }

    void damagedFilesGiveTheirError()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, code);
        const ProjectJSONReader::Outcome outcome = ProjectJSONReader::read(text);
        const auto *error = std::get_if<ScoreloomError>(&outcome);
        QVERIFY(error);
        QCOMPARE(error->domain, QStringLiteral("Scoreloom.Project"));
        QCOMPARE(error->code, code);
        QVERIFY(!error->message.isEmpty());
        // Only the wrong-format message has a fixed wording; for code 4 any non-empty text will
        // do.
        if (code == 1)
            QCOMPARE(error->message, QStringLiteral("This is not a Scoreloom transcription file."));
    }

    void missingAndMistypedKeysTakeTheirDefaults()
    {
        const TranscriptionProject bare = readBack(withKeys(""));
        QCOMPARE(bare.sourceProfile, QStringLiteral("piano_ai"));
        // A missing audio_unit key is not the same as an unusable one: it gives keepCurrent, while
        // the mistyped object below gives none.
        QCOMPARE(bare.audioUnitEntry, ProjectAudioUnitEntry::keepCurrent);
        QVERIFY(!bare.sourcePath && !bare.rhythm && !bare.editor && !bare.midiPreviewMode);

        // Each value here has the wrong type or an unknown word. None of them may make the whole
        // project unreadable, as readBack would stop the run.
        const TranscriptionProject mistyped = readBack(withKeys(
            "\"source_path\": 5, \"source_profile\": [], \"notes\": \"x\", \"rhythm\": [], \"editor\": 5,"
            "\"midi_preview_mode\": \"loud\", \"audio_unit\": {\"type\": 1, \"subtype\": \"2\", \"manufacturer\": 3},"
            "\"pedal_events\": [{\"time\": 1}, 7], \"generated_diagnostic_date\": \"today\""));
        QVERIFY(!mistyped.sourcePath && !mistyped.rhythm && !mistyped.editor && !mistyped.midiPreviewMode);
        QCOMPARE(mistyped.sourceProfile, QStringLiteral("piano_ai"));
        QVERIFY(mistyped.notes.isEmpty());
        QVERIFY(mistyped.pedalEvents.isEmpty()); // not an array of objects
        QCOMPARE(mistyped.audioUnitEntry, ProjectAudioUnitEntry::none);
        QVERIFY(!mistyped.generatedDiagnosticDate);

        const TranscriptionProject entries = readBack(withKeys(
            "\"notes\": [{\"start\": 1, \"end\": 2, \"pitch\": 60.9}, {\"start\": 1, \"end\": 2},"
            "            {\"start\": 1, \"end\": 2, \"pitch\": 61, \"id\": \"N\", \"velocity\": 7.5, \"status\": \"x\","
            "             \"pitch_bends\": [{\"position\": 2, \"semitones\": 1}, {\"position\": 0.5, \"semitones\": 1},"
            "                              {\"position\": 0.1, \"semitones\": \"1\"}]}],"
            "\"generated_diagnostic_notes\": [{\"start\": 0, \"end\": 1, \"pitch\": 40}],"
            "\"pedal_events\": [{\"time\": 2, \"value\": 64.7}, {\"value\": 3}, {\"time\": 1}],"
            "\"audio_unit\": {\"type\": 1, \"subtype\": -2, \"manufacturer\": 1e300},"
            "\"editor\": {\"quantize_grid\": null, \"shows_gutter\": 0}"));
        // The second entry has no pitch and is dropped, so notes[1] below is the third one in the
        // text.
        QCOMPARE(entries.notes.size(), 2);
        // Fractions are cut off, not rounded: 60.9 gives 60, as velocity 7.5 gives 7 below.
        QCOMPARE(entries.notes[0].pitch, 60);
        QCOMPARE(entries.notes[0].velocity, 96);
        QCOMPARE(entries.notes[0].annotationStatus, QStringLiteral("edited"));
        // A note without an id gets a new one of 36 characters in upper case, the length of a UUID
        // with hyphens and without braces. An id in the file is kept as it stands.
        QCOMPARE(entries.notes[0].id.size(), 36);
        QCOMPARE(entries.notes[0].id, entries.notes[0].id.toUpper());
        QCOMPARE(entries.notes[1].id, QStringLiteral("N"));
        QCOMPARE(entries.notes[1].velocity, 7);
        // Of three points only the middle one stays: position 2 is refused although it is a
        // number, and the last has its semitones as text.
        QCOMPARE(entries.notes[1].pitchBends, (QList<PitchBendPoint>{{0.5, 1}}));
        // The default status depends on the list: "generated" here, but "edited" for a note in
        // notes.
        QCOMPARE(entries.generatedDiagnosticNotes[0].annotationStatus, QStringLiteral("generated"));
        // An entry without a time is dropped, but one without a value stays and gets 0. The order
        // of the text is kept, so time 2 comes before time 1. A 7 among the objects, as above,
        // loses the whole list instead.
        QCOMPARE(entries.pedalEvents.size(), 2);
        QCOMPARE(entries.pedalEvents[0].value, 64);
        QCOMPARE(entries.pedalEvents[1].value, 0);
        // The codes are held to the unsigned 32-bit range: -2 becomes 0 and 1e300 becomes
        // 0xFFFFFFFF. The name is missing and takes its default.
        QCOMPARE(entries.audioUnit, (ProjectAudioUnit{1, 0, 0xFFFFFFFFu, QStringLiteral("Audio Unit Instrument")}));
        // Null leaves the grid unset.
        QVERIFY(!entries.editor->quantizeGrid);
        // The number 0 is not taken as false; a value that is not a boolean counts as missing, and
        // the default is true.
        QVERIFY(entries.editor->showsGutter);
        QVERIFY(entries.editor->showsMIDIRoll);
    }

    void hugeNumbersSaturate()
    {
        const TranscriptionProject project = readBack(withKeys(
            "\"notes\": [{\"start\": 0, \"end\": 1e300, \"pitch\": 1e300, \"velocity\": -1e300}],"
            "\"rhythm\": {\"meter_numerator\": 1e300, \"meter_denominator\": 1e300, \"trim_end\": 1e300,"
            "             \"bar_starts\": [1e300]},"
            "\"midi_meter_events\": [{\"beat\": 0, \"time\": 0, \"numerator\": 3, \"denominator\": 1e300}]"));
        // Converting a double outside the range of int is undefined in C++, so the reader has to
        // clamp before it converts. The result is the limit of int, not of any musical range.
        QCOMPARE(project.notes[0].pitch, std::numeric_limits<int>::max());
        QCOMPARE(project.notes[0].velocity, std::numeric_limits<int>::min());
        QCOMPARE(project.rhythm->meterNumerator, std::numeric_limits<int>::max());
        QCOMPARE(project.rhythm->meterDenominator, 4); // 2^31 - 1 is no power of two
        // There are no beats in this map, so no index can name one and the bar start is removed.
        QVERIFY(project.rhythm->barStarts.isEmpty());
        // An imported meter event with an unusable denominator is dropped whole, whereas the
        // rhythm above falls back to 4.
        QVERIFY(project.midiMeterEvents.isEmpty());
    }

    void beatMapIsRepaired_data()
    {
        QTest::addColumn<QByteArray>("rhythm");
        QTest::addColumn<QList<double>>("beats");
        QTest::addColumn<QList<int>>("barStarts");
        QTest::addColumn<int>("numerator");
        QTest::addColumn<int>("denominator");
        // Sorting and merging turns the beats into 1, 2, 3, and the bar starts follow. Index 0 was
        // beat 3 and becomes 2; index 3 was the second 2 and becomes 1. 9 and -1 name no beat and
        // are dropped, and so is the beat "x".
        QTest::newRow("unsorted, repeated beats carry their bar starts")
            << QByteArray("{\"beats\": [3, 1, 2, 2, \"x\"], \"bar_starts\": [0, 3, 9, -1], \"meter_denominator\": 2}")
            << QList<double>{1, 2, 3} << QList<int>{1, 2} << 4 << 2;
        QTest::newRow("denominator 0") << QByteArray("{\"beats\": [1], \"meter_denominator\": 0}") << QList<double>{1}
                                       << QList<int>{} << 4 << 4;
        // 6 is not a power of two and a numerator of 0 is no meter, so both parts fall back to 4.
        QTest::newRow("denominator 6, numerator 0")
            << QByteArray("{\"meter_numerator\": 0, \"meter_denominator\": 6}") << QList<double>{} << QList<int>{} << 4
            << 4;
        // 1 counts as a power of two and stays; 7.9 is cut to 7.
        QTest::newRow("denominator 1, numerator 7")
            << QByteArray("{\"meter_numerator\": 7.9, \"meter_denominator\": 1}") << QList<double>{} << QList<int>{}
            << 7 << 1;
    }

    void beatMapIsRepaired()
    {
        QFETCH(QByteArray, rhythm);
        const TranscriptionProject project = readBack(withKeys("\"rhythm\": " + rhythm));
        // QTEST compares with the named column of the current row, which is why the expected
        // values are not fetched; the types must be the same.
        QTEST(project.rhythm->beats, "beats");
        QTEST(project.rhythm->barStarts, "barStarts");
        QTEST(project.rhythm->meterNumerator, "numerator");
        QTEST(project.rhythm->meterDenominator, "denominator");
    }

    void importedMapEntriesNeedTheirNumbers()
    {
        const TranscriptionProject project = readBack(withKeys(
            "\"midi_tempo_events\": [{\"beat\": 0, \"time\": 0, \"bpm\": 100}, {\"beat\": 1, \"time\": 1},"
            "                        {\"beat\": 2, \"time\": 2, \"bpm\": 0}],"
            "\"midi_meter_events\": [{\"beat\": 0, \"time\": 0, \"numerator\": 3, \"denominator\": 0},"
            "                        {\"beat\": 4, \"time\": 2, \"numerator\": 6, \"denominator\": 8}, {\"beat\": 5}]"));
        // Only the first event is left: the second has no bpm, and a bpm of 0 is refused like a
        // missing one.
        QCOMPARE(project.midiTempoEvents, (QList<ImportedMIDITempoEvent>{{0, 0, 100}}));
        // A denominator of 0 and an entry with only a beat both cost the event, and the valid one
        // between them stays.
        QCOMPARE(project.midiMeterEvents, (QList<ImportedMIDIMeterEvent>{{4, 2, 6, 8}}));
    }

    void storedPathsResolve_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("resolved"); // empty: refused
        // A project ending in .scrlom, in either case, is treated as a folder, and stored paths
        // start inside it.
        QTest::newRow("package member") << "/p/Song.SCRLOM" << "Media/source.wav" << "/p/Song.SCRLOM/Media/source.wav";
        QTest::newRow("package absolute") << "/p/Song.scrlom" << "/etc/passwd" << "";
        // "Media/.." only leads back to the package; the second ".." leaves it for /p/secret.wav.
        // Looking at the start of the path alone would miss this.
        QTest::newRow("package climbing") << "/p/Song.scrlom" << "Media/../../secret.wav" << "";
        QTest::newRow("package parent") << "/p/Song.scrlom" << "../x.wav" << "";
        QTest::newRow("plain absolute") << "/p/song.json" << "/music/take.wav" << "/music/take.wav";
        // For a plain file, relative paths start from the folder that holds it. Absolute and
        // climbing paths are allowed there, unlike in a package.
        QTest::newRow("plain relative") << "/p/song.scoreloom" << "Media/source.wav" << "/p/Media/source.wav";
        QTest::newRow("plain climbing") << "/p/q/song.json" << "../take.wav" << "/p/take.wav";
    }

    void storedPathsResolve()
    {
        QFETCH(QString, project);
        QFETCH(QString, stored);
        QFETCH(QString, resolved);
        const ProjectPaths::Resolved result = ProjectPaths::resolve("source_path", stored, project);
        if (resolved.isEmpty()) {
            const auto *error = std::get_if<ScoreloomError>(&result);
            QVERIFY(error);
            QCOMPARE(error->code, 5);
            // The message has to quote the path as it was stored.
            QVERIFY(error->message.contains(stored));
        } else {
            QCOMPARE(std::get<QString>(result), resolved);
        }
    }

    void statePathIsAlwaysInsideThePackage()
    {
        // Unlike in resolve, a leading slash is not refused here but read as the root of the
        // package.
        QCOMPARE(std::get<QString>(ProjectPaths::resolveStatePath("/AudioUnitState.plist", "/p/Song.scrlom")),
                 QStringLiteral("/p/Song.scrlom/AudioUnitState.plist"));
        QVERIFY(std::holds_alternative<ScoreloomError>(ProjectPaths::resolveStatePath("../x.plist", "/p/Song.scrlom")));
        // The copy is named after the given role, not after the original. The third argument
        // supplies the extension when the original has none, as with "/a/tempo".
        QCOMPARE(ProjectPaths::copyName("source", "/a/Take 3.WAV", "wav"), QStringLiteral("source.wav"));
        QCOMPARE(ProjectPaths::copyName("tempo-map", "/a/tempo", "mid"), QStringLiteral("tempo-map.mid"));
    }

    void instrumentStateIsABinaryPropertyList()
    {
        const QVariantMap state = pianoStateFixture();
        const std::optional<QByteArray> bytes = ProjectInstrumentState::encode(state);
        QVERIFY(bytes);
        // These eight bytes open a binary property list; the XML form would fail here.
        QVERIFY(bytes->startsWith("bplist00"));
        QCOMPARE(ProjectInstrumentState::decode(*bytes), std::optional(state));
    }

    void instrumentStateThatCannotBeStoredOrReadIsNone()
    {
        QVERIFY(!ProjectInstrumentState::encode({}));
        // A point has no counterpart among the property list types, so nothing is encoded rather
        // than a map with the entry missing.
        QVERIFY(!ProjectInstrumentState::encode({{"point", QVariant::fromValue(QPointF(1, 2))}}));
        // 2^64 - 1 is beyond the largest signed 64-bit integer, 2^63 - 1, and has to be refused
        // rather than stored as another number.
        QVERIFY(!ProjectInstrumentState::encode({{"huge", QVariant::fromValue(std::numeric_limits<quint64>::max())}}));
        const QByteArray valid = *ProjectInstrumentState::encode(pianoStateFixture());
        // The shortened copy has lost part of the 32-byte trailer that a binary property list ends
        // with. The XML text is a well-formed list, but its root is an array and not a dictionary.
        for (const QByteArray &bytes :
             {QByteArray(), QByteArray("not a plist"), valid.left(valid.size() - 9), QByteArray("bplist00garbage"),
              QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>")})
            QVERIFY(!ProjectInstrumentState::decode(bytes));
        // A file that does not exist gives the same empty result as unreadable bytes.
        QVERIFY(!ProjectInstrumentState::readFile("/nonexistent/AudioUnitState.plist"));
    }
};

QTEST_GUILESS_MAIN(ProjectFileTest)
#include "tst_projectfile.moc"
