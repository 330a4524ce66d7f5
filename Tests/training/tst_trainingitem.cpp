/*
 * Writes training items into a temporary library and reads the files back, which pins down their
 * names, JSON keys and value types. The source files lie in the scratch folder, and init() points
 * root at a library beside them before each run of a test. Tests that expect success go through
 * write(), which ends the program on an error; the failed copy calls writeTrainingItem itself to
 * inspect that error. Changing a key, a format version or a folder level in the writer has to be
 * matched here.
 */
#include "TrainingFiles.h"
#include "training/ScoreloomTrainingSetRow.h"
#include "training/TrainingItem.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Sets the id, the annotation status and the pitch bends as well, which the note built by make()
// in the round trip is not given.
MIDINotePreview bentNote()
{
    MIDINotePreview note;
    note.id = QStringLiteral("N-1");
    note.start = 1.25;
    note.end = 2.5;
    note.pitch = 64;
    note.velocity = 77;
    note.annotationStatus = QStringLiteral("edited");
    note.pitchBends = {{0, 0}, {0.5, -1.5}};
    return note;
}

// Built directly and not from form answers, so these tests do not depend on the form's own checks.
// The first target is the one that leads to the piano/scoreloom-piano-v1.3.3 folder.
TrainingItemChoices pianoChoices()
{
    TrainingItemChoices choices;
    choices.target = trainingTargets().front();
    choices.trainingAspects = {QStringLiteral("pedal"), QStringLiteral("beats")};
    choices.trainingSet = QStringLiteral("Piano Recovery Set 01");
    choices.itemTitle = QStringLiteral("Etude");
    choices.split = QStringLiteral("test");
    choices.rightsCleared = true;
    return choices;
}

// Comparing this with sorted() checks the exact set of keys: an unexpected key fails just as a
// missing one does, while the order in which a test lists them does not matter.
QStringList keysOf(const QJsonObject &object)
{
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class TrainingItemTest : public QObject {
    Q_OBJECT

    QTemporaryDir scratch;
    // Library folder of the running test. Only the path is set here; nothing in this class creates
    // the folder.
    QString root;
    QString audio;

    // Gives the written item or stops the whole program through qFatal. QVERIFY is no option here,
    // since on failure it expands to a plain return, which a function with a result cannot have.
    WrittenTrainingItem write(const TrainingItemState &state, const TrainingItemChoices &choices)
    {
        const auto written = writeTrainingItem(root, state, choices);
        if (const auto *error = std::get_if<ScoreloomError>(&written))
            qFatal("%s", qPrintable(error->message));
        return std::get<WrittenTrainingItem>(written);
    }

    // The bytes are no real audio, which is enough because the tests only compare the copy byte
    // for byte. The default name ends in upper case, so a test that keeps it also relies on the
    // extension being lowered to audio.wav.
    TrainingItemState stateWithAudio(const QString &name = QStringLiteral("take.WAV"))
    {
        TrainingItemState state;
        state.audioPath = scratch.filePath(name);
        writeBytes(state.audioPath, "RIFF-audio-bytes");
        state.sourceProfile = QStringLiteral("piano");
        return state;
    }

private slots:
    // Moves the QStandardPaths locations to test folders, away from the user's own data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The name holds no data tag, so the rows of one test share a library. They stay apart because
    // each item is read through its own folder.
    void init() { root = scratch.filePath(QStringLiteral("library-%1").arg(QTest::currentTestFunction())); }

    void itemRoundTripsFieldByField()
    {
        TrainingItemState state = stateWithAudio();
        state.notes = {bentNote(), MIDINotePreview::make(3, 3.5, 40, 100)};
        state.pedalEvents = {{QStringLiteral("P-1"), 0.75, 127}, {QStringLiteral("P-2"), 1.5, 0}};
        state.beatMap.beats = {0.5, 1.0, 1.5, 2.0, 2.5, 3.0};
        // Indices into beats: bars start at beat 0 (0.5 s) and beat 3 (2.0 s), three beats apart
        // as the 3/8 meter asks. They are given out of order on purpose, and the file must hold 0
        // before 3.
        state.beatMap.barStarts = {3, 0};
        state.beatMap.meterNumerator = 3;
        state.beatMap.meterDenominator = 8;
        state.beatMap.trimStart = 0.25;
        state.beatMap.trimEnd = 3.75;
        // The members are beat, time and bpm. At 120 bpm a beat lasts 0.5 s, so beat 4 falls at 2
        // s, where the tempo changes to 90.5.
        state.tempoEvents = {{0, 0, 120}, {4, 2, 90.5}};
        state.meterEvents = {{0, 0, 3, 8}};
        state.sourceProjectPath = QStringLiteral("/music/Etude.scrlom");
        // Differs from the piano target on purpose: the record must take instrument and model from
        // the choices but source_profile from the state.
        state.sourceProfile = QStringLiteral("guitar_strummed");
        TrainingItemChoices choices = pianoChoices();
        choices.trainNow = true;

        const WrittenTrainingItem item = write(state, choices);

        // The layout is root, instrument, model, item id. absolutePath() of the item folder gives
        // its parent, and the last part is compared with the id next.
        QCOMPARE(QFileInfo(item.folder).absolutePath(), root + QStringLiteral("/piano/scoreloom-piano-v1.3.3"));
        QCOMPARE(QFileInfo(item.folder).fileName(), item.id);
        // Lower-case hexadecimal without the braces that QUuid::toString() adds by default.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))
                    .match(item.id)
                    .hasMatch());
        QCOMPARE(readBytes(item.folder + QStringLiteral("/audio.wav")), QByteArray("RIFF-audio-bytes"));

        const QJsonObject record = readObject(item.metadataPath);
        QCOMPARE(keysOf(record),
                 sorted({"format", "version", "id", "created_at", "title", "training_set", "split", "rights_cleared",
                         "instrument", "model", "training_aspects", "audio", "annotations", "source_midi",
                         "tempo_map_midi", "source_project", "source_profile", "status"}));
        QCOMPARE(record["format"].toString(), QStringLiteral("Scoreloom Training Item"));
        // Qt reports every JSON number as a double, whole ones included, so this only says that
        // the version is a number and not text.
        QVERIFY(record["version"].isDouble());
        QCOMPARE(record["version"].toInt(), 3);
        QCOMPARE(record["id"].toString(), item.id);
        // UTC to the whole second, with the closing Z and no fraction.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"))
                    .match(record["created_at"].toString())
                    .hasMatch());
        QCOMPARE(record["title"].toString(), QStringLiteral("Etude"));
        QCOMPARE(record["training_set"].toString(), QStringLiteral("Piano Recovery Set 01"));
        QCOMPARE(record["split"].toString(), QStringLiteral("test"));
        QCOMPARE(record["rights_cleared"], QJsonValue(true));
        QCOMPARE(record["instrument"].toString(), QStringLiteral("piano"));
        QCOMPARE(record["model"].toString(), QStringLiteral("scoreloom-piano-v1.3.3"));
        QCOMPARE(record["training_aspects"], QJsonValue(QJsonArray{"pedal", "beats"}));
        QCOMPARE(record["audio"].toString(), QStringLiteral("audio.wav"));
        QCOMPARE(record["annotations"].toString(), QStringLiteral("annotations.json"));
        // An absent key reads as undefined, for which isNull() is false. The key must therefore be
        // there with an explicit null.
        QVERIFY(record["source_midi"].isNull());
        QVERIFY(record["tempo_map_midi"].isNull());
        // Recorded as a path only: the test creates no such project file, and the item is written
        // all the same.
        QCOMPARE(record["source_project"].toString(), QStringLiteral("/music/Etude.scrlom"));
        QCOMPARE(record["source_profile"].toString(), QStringLiteral("guitar_strummed"));
        // Ready even when trained at once: only a worker that really starts marks it queued.
        QCOMPARE(record["status"].toString(), QStringLiteral("ready"));

        const QJsonObject annotation = readObject(item.folder + QStringLiteral("/annotations.json"));
        QCOMPARE(keysOf(annotation), sorted({"format", "version", "ground_truth_source", "training_aspects", "notes",
                                             "pedal_events", "rhythm"}));
        QCOMPARE(annotation["format"].toString(), QStringLiteral("Scoreloom Training Annotation"));
        QCOMPARE(annotation["version"].toInt(), 2);
        QCOMPARE(annotation["ground_truth_source"].toString(), QStringLiteral("scoreloom_editor"));
        // The aspects stand in both files and must agree.
        QCOMPARE(annotation["training_aspects"], record["training_aspects"]);
        QList<MIDINotePreview> notes;
        // Read back with fromMapping and compared as whole notes, which checks the written keys
        // against the reader, pitch bends included.
        for (const QJsonValue &value : annotation["notes"].toArray())
            notes.append(*MIDINotePreview::fromMapping(value.toObject()));
        QCOMPARE(notes, state.notes);
        QList<PedalEvent> pedal;
        // Taken apart by hand, so the key names themselves are fixed and not just a matching
        // reader and writer.
        for (const QJsonValue &value : annotation["pedal_events"].toArray()) {
            const QJsonObject event = value.toObject();
            QCOMPARE(keysOf(event), sorted({"id", "time", "value"}));
            pedal.append({event["id"].toString(), event["time"].toDouble(), event["value"].toInt()});
        }
        QCOMPARE(pedal, state.pedalEvents);

        const QJsonObject rhythm = annotation["rhythm"].toObject();
        QCOMPARE(keysOf(rhythm), sorted({"beat_times", "downbeat_indices", "meter_numerator", "meter_denominator",
                                         "trim_start", "trim_end", "tempo_changes", "meter_changes"}));
        QCOMPARE(rhythm["beat_times"], QJsonValue(QJsonArray{0.5, 1.0, 1.5, 2.0, 2.5, 3.0}));
        QCOMPARE(rhythm["downbeat_indices"], QJsonValue(QJsonArray{0, 3})); // ascending, whatever the set held
        QCOMPARE(rhythm["meter_numerator"].toInt(), 3);
        QCOMPARE(rhythm["meter_denominator"].toInt(), 8);
        QCOMPARE(rhythm["trim_start"].toDouble(), 0.25);
        QCOMPARE(rhythm["trim_end"].toDouble(), 3.75);
        QCOMPARE(rhythm["tempo_changes"],
                 QJsonValue(QJsonArray{QJsonObject{{"beat", 0}, {"time", 0}, {"bpm", 120}},
                                       QJsonObject{{"beat", 4}, {"time", 2}, {"bpm", 90.5}}}));
        QCOMPARE(rhythm["meter_changes"],
                 QJsonValue(QJsonArray{QJsonObject{{"beat", 0}, {"time", 0}, {"numerator", 3}, {"denominator", 8}}}));

        // Integers stay integers in the text the worker reads.
        const QByteArray text = readBytes(item.folder + QStringLiteral("/annotations.json"));
        // Only the raw text can tell 64 from 64.0, since toInt() accepts both. The comma and the
        // line break close the numbers. QJsonObject writes its keys in alphabetical order, which
        // puts version last and so without a comma.
        QVERIFY(text.contains("\"pitch\": 64,"));
        QVERIFY(text.contains("\"version\": 2\n"));
    }

    void copiesAreNamedByTheirLowerCaseExtension_data()
    {
        QTest::addColumn<QString>("audioName");
        QTest::addColumn<QString>("midiName");    // empty: no MIDI import
        QTest::addColumn<QString>("tempoMapName"); // empty: none; "=": the MIDI file itself
        QTest::addColumn<bool>("midiDeleted");
        QTest::addColumn<QString>("expectedAudio");
        QTest::addColumn<QJsonValue>("expectedSourceMIDI");
        QTest::addColumn<QJsonValue>("expectedTempoMap");
        QTest::addColumn<QStringList>("expectedFiles");

        // Typed as QJsonValue to match the columns. It stands for a key that is present and null,
        // so a record that left the key out would fail the comparison.
        const QJsonValue null(QJsonValue::Null);
        QTest::newRow("upper-case extension") << "take.WAV" << "" << "" << false << "audio.wav" << null << null
                                              << QStringList{"annotations.json", "audio.wav", "metadata.json"};
        // Without an extension the audio copy is named as wav; the row with the bare tempo map
        // below shows mid as the default for MIDI.
        QTest::newRow("no extension") << "take" << "" << "" << false << "audio.wav" << null << null
                                      << QStringList{"annotations.json", "audio.wav", "metadata.json"};
        QTest::newRow("flac") << "take.flac" << "" << "" << false << "audio.flac" << null << null
                              << QStringList{"annotations.json", "audio.flac", "metadata.json"};
        // One file in both roles is copied once, and both keys name that copy.
        QTest::newRow("tempo map from the same MIDI file")
            << "take.wav" << "song.MID" << "=" << false << "audio.wav" << QJsonValue("source.mid")
            << QJsonValue("source.mid") << QStringList{"annotations.json", "audio.wav", "metadata.json", "source.mid"};
        // The second copy keeps its own extension, so map.midi becomes tempo-map.midi beside
        // source.mid.
        QTest::newRow("tempo map from another file")
            << "take.wav" << "song.mid" << "map.midi" << false << "audio.wav" << QJsonValue("source.mid")
            << QJsonValue("tempo-map.midi")
            << QStringList{"annotations.json", "audio.wav", "metadata.json", "source.mid", "tempo-map.midi"};
        QTest::newRow("tempo map only, no extension")
            << "take.wav" << "" << "map" << false << "audio.wav" << null << QJsonValue("tempo-map.mid")
            << QStringList{"annotations.json", "audio.wav", "metadata.json", "tempo-map.mid"};
        // A vanished import does not stop the item: both keys become null and nothing is copied
        // for them. The notes still count as imported, which the test's last check confirms.
        QTest::newRow("imported MIDI deleted since") << "take.wav" << "song.mid" << "=" << true << "audio.wav" << null
                                                     << null
                                                     << QStringList{"annotations.json", "audio.wav", "metadata.json"};
    }

    void copiesAreNamedByTheirLowerCaseExtension()
    {
        QFETCH(QString, audioName);
        QFETCH(QString, midiName);
        QFETCH(QString, tempoMapName);
        QFETCH(bool, midiDeleted);
        QFETCH(QString, expectedAudio);
        QFETCH(QJsonValue, expectedSourceMIDI);
        QFETCH(QJsonValue, expectedTempoMap);
        QFETCH(QStringList, expectedFiles);

        TrainingItemState state = stateWithAudio(audioName);
        if (!midiName.isEmpty()) {
            state.importedMIDIPath = scratch.filePath(midiName);
            // The song and the map get different contents, so the checks below can tell which of
            // them was copied.
            writeBytes(state.importedMIDIPath, "MThd-song");
        }
        // As text, "/./song.mid" and "/song.mid" in the scratch folder differ. Comparing the paths
        // as plain strings would therefore miss that they are one file and make a second copy.
        if (tempoMapName == QLatin1String("=")) {
            // The same file, named another way.
            state.importedTempoMapPath = scratch.path() + QStringLiteral("/./") + midiName;
        } else if (!tempoMapName.isEmpty()) {
            state.importedTempoMapPath = scratch.filePath(tempoMapName);
            writeBytes(state.importedTempoMapPath, "MThd-map");
        }
        // Removed only after it was written, so the state keeps a path that no longer leads
        // anywhere. A file left by an earlier row cannot stand in for it either.
        if (midiDeleted)
            QVERIFY(QFile::remove(state.importedMIDIPath));
        state.notesEditedSinceImport = false;

        const WrittenTrainingItem item = write(state, pianoChoices());
        const QJsonObject record = readObject(item.metadataPath);
        QCOMPARE(record["audio"].toString(), expectedAudio);
        QCOMPARE(record["source_midi"], expectedSourceMIDI);
        QCOMPARE(record["tempo_map_midi"], expectedTempoMap);
        // The full listing also catches a surplus copy, such as a tempo-map.mid next to a shared
        // source.mid.
        QCOMPARE(QDir(item.folder).entryList(QDir::Files, QDir::Name), expectedFiles);
        if (expectedSourceMIDI.isString())
            QCOMPARE(readBytes(item.folder + QLatin1Char('/') + expectedSourceMIDI.toString()), QByteArray("MThd-song"));
        // When both keys name the same copy, its contents were already checked above and are those
        // of the song, not of the map.
        if (expectedTempoMap.isString() && expectedTempoMap != expectedSourceMIDI)
            QCOMPARE(readBytes(item.folder + QLatin1Char('/') + expectedTempoMap.toString()), QByteArray("MThd-map"));
        const QJsonObject annotation = readObject(item.folder + QStringLiteral("/annotations.json"));
        QCOMPARE(annotation["ground_truth_source"].toString(),
                 midiName.isEmpty() ? QStringLiteral("scoreloom_editor") : QStringLiteral("imported_midi"));
    }

    // The fourth pairing, no import and no edits, is covered by the rows without a MIDI name in
    // the copying test, which expect scoreloom_editor.
    void groundTruthFollowsEditsSinceTheImport_data()
    {
        QTest::addColumn<bool>("imported");
        QTest::addColumn<bool>("editedSinceImport");
        QTest::addColumn<QString>("expected");
        QTest::newRow("editor notes") << false << true << "scoreloom_editor";
        QTest::newRow("imported, untouched") << true << false << "imported_midi";
        QTest::newRow("imported, then edited") << true << true << "scoreloom_editor";
    }

    void groundTruthFollowsEditsSinceTheImport()
    {
        QFETCH(bool, imported);
        QFETCH(bool, editedSinceImport);
        QFETCH(QString, expected);
        TrainingItemState state;
        // No such file is created: the source of the notes depends on the path being set, not on
        // the file being there.
        if (imported)
            state.importedMIDIPath = QStringLiteral("/gone/song.mid");
        state.notesEditedSinceImport = editedSinceImport;
        QCOMPARE(groundTruthSource(state), expected);
        // The same rule is checked once more as it reaches the annotation, so the two cannot drift
        // apart.
        QCOMPARE(trainingAnnotation(state, {})["ground_truth_source"].toString(), expected);
    }

    void anEmptyWorkspaceWritesEmptyArrays()
    {
        TrainingItemChoices choices = pianoChoices();
        const WrittenTrainingItem item = write(stateWithAudio(), choices);
        const QJsonObject annotation = readObject(item.folder + QStringLiteral("/annotations.json"));
        // An empty list must be written as []. A key that is absent or null would not equal an
        // empty array.
        QCOMPARE(annotation["notes"], QJsonValue(QJsonArray()));
        QCOMPARE(annotation["pedal_events"], QJsonValue(QJsonArray()));
        QCOMPARE(annotation["rhythm"].toObject()["downbeat_indices"], QJsonValue(QJsonArray()));
        const QJsonObject record = readObject(item.metadataPath);
        // With no project path set the key holds null and not an empty text.
        QVERIFY(record["source_project"].isNull());
        QCOMPARE(record["status"].toString(), QStringLiteral("ready"));
    }

    void twoSubmissionsMakeTwoItems()
    {
        // State and choices are the same for both calls, so only a fresh id keeps the second item
        // from landing in the folder of the first.
        const TrainingItemState state = stateWithAudio();
        TrainingItemChoices choices = pianoChoices();
        choices.target = trainingTargets()[1];
        const WrittenTrainingItem first = write(state, choices);
        const WrittenTrainingItem second = write(state, choices);
        QVERIFY(first.id != second.id);
        QCOMPARE(QFileInfo(first.folder).absolutePath(), root + QStringLiteral("/drums/scoreloom-drums-v1"));
        // Both records must also be found by the listing, which walks the library from its root.
        QCOMPARE(listTrainingSetRows(root).size(), 2);
    }

    void aFailedCopyLeavesNoItemRecord()
    {
        TrainingItemState state = stateWithAudio();
        // Replaces the path of the file just written with one that was never created, so copying
        // the audio fails.
        state.audioPath = scratch.filePath(QStringLiteral("missing.wav"));

        const auto written = writeTrainingItem(root, state, pianoChoices());
        const auto *error = std::get_if<ScoreloomError>(&written);
        QVERIFY(error);
        QCOMPARE(error->domain, QStringLiteral("Scoreloom.Training"));
        QVERIFY(error->message.contains(QStringLiteral("missing.wav")));
        const QDir model(root + QStringLiteral("/piano/scoreloom-piano-v1.3.3"));
        const QStringList folders = model.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // The item folder is made before the copy and stays behind after the failure, but empty.
        QCOMPARE(folders.size(), 1);
        // Neither annotations.json nor metadata.json may be left. The listing finds items by their
        // metadata.json, so a half-made item never shows up in it.
        QCOMPARE(QDir(model.filePath(folders.front())).entryList(QDir::Files), QStringList());
        QVERIFY(listTrainingSetRows(root).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TrainingItemTest)
#include "tst_trainingitem.moc"
