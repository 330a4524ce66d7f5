// The review manifest as data: reading and writing it, a clip's notes and beat
// annotation both ways, where its files are, and the corrected beats file.
#include "documents/AnnotationBeatsFile.h"
#include "documents/AnnotationClip.h"
#include "documents/AnnotationManifest.h"
#include "documents/AnnotationPaths.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Text that does not parse, or whose top level is not an object, gives an empty object and no
// error.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// False if the file cannot be opened or takes fewer bytes than given. The file is closed on
// return, so the code under test reads the complete contents.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A clip as a converter and an earlier review left it: bent notes, and keys
// of the clip, of a note and of the rhythm object that the application does
// not use.
const char *const reviewedClip = R"({
    "audio": "clips/one.wav", "start": 2.5, "end": 6.5, "approved": false, "take": {"mic": "room", "gain": 3},
    "annotations": [
        {"id": "A", "start": 0.25, "end": 0.5, "pitch": 38, "velocity": 100, "status": "prediction",
         "pitch_bends": [], "source": "v8"},
        {"id": "B", "start": 1.125, "end": 1.875, "pitch": 36, "velocity": 64, "status": "edited",
         "pitch_bends": [{"position": 0, "semitones": 0}, {"position": 0.5, "semitones": -1.25}],
         "confidence": 0.8125, "tags": ["kick", 2]}
    ],
    "rhythm_annotation": {"beat_times": [0.5, 1.0, 1.5, 2.0], "downbeat_indices": [0, 3],
                          "downbeat_times": [0.5, 2.0], "meter_numerator": 3, "meter_denominator": 8,
                          "annotator": "kp"}
})";

} // namespace

// Each test that needs files makes its own temporary folder, so the tests share no state and can
// run singly or in any order. A slot ending in _data supplies the rows for the slot of the same
// name without that ending.
class AnnotationManifestTest : public QObject {
    Q_OBJECT

private slots:
    void folderStandsForItsManifest()
    {
        QTemporaryDir folder;
        // An existing folder stands for the manifest.json inside it, although that file has not
        // been created here.
        QCOMPARE(AnnotationManifest::manifestPath(folder.path()), folder.filePath("manifest.json"));
        const QString file = folder.filePath("review.json");
        // A path that is not a folder comes back unchanged, even though nothing exists there.
        QCOMPARE(AnnotationManifest::manifestPath(file), file);
    }

    // Code 1 covers text that parses but is not a non-empty array of objects; code 3 covers text
    // that does not parse. A single stray element, the 3 in the third row, refuses the whole
    // manifest instead of being skipped.
    void manifestWithoutClipsIsRefused_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("code");
        QTest::newRow("empty array") << QByteArray("[]") << 1;
        QTest::newRow("top-level object") << QByteArray(R"({"audio": "a.wav"})") << 1;
        QTest::newRow("an element not an object") << QByteArray(R"([{"audio": "a.wav"}, 3])") << 1;
        QTest::newRow("not JSON") << QByteArray("[{") << 3;
    }

    void manifestWithoutClipsIsRefused()
    {
        QFETCH(QByteArray, contents);
        QFETCH(int, code);
        QTemporaryDir folder;
        const QString path = folder.filePath("manifest.json");
        QVERIFY(writeFile(path, contents));
        const auto read = AnnotationManifest::read(path);
        // The pointer refers into the result, so the result has to be kept in a variable for as
        // long as the error is used.
        const auto *error = std::get_if<ScoreloomError>(&read);
        QVERIFY(error);
        QCOMPARE(error->domain, QStringLiteral("Scoreloom.Annotation"));
        QCOMPARE(error->code, code);
        // Code 1 comes with a fixed sentence. The text for a parse failure is only required to say
        // something.
        if (code == 1)
            QCOMPARE(error->message, QStringLiteral("The review manifest contains no clips."));
        else
            QVERIFY(!error->message.isEmpty());
    }

    // A file that cannot be opened has a code of its own, 2, apart from the codes for unusable
    // contents.
    void missingManifestGivesTheReason()
    {
        const auto read = AnnotationManifest::read(QStringLiteral("/nonexistent/manifest.json"));
        const auto *error = std::get_if<ScoreloomError>(&read);
        QVERIFY(error);
        QCOMPARE(error->code, 2);
        QVERIFY(!error->message.isEmpty());
    }

    // Reading a clip into the editors' values and writing those back gives the
    // clip as it was, value for value, bends and unknown keys included.
    void readThenWriteKeepsEveryValue()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("manifest.json");
        const QJsonObject original = object(reviewedClip);
        // Catches a slip in the literal above, which would otherwise become an empty object and
        // leave nothing to compare.
        QVERIFY(!original.isEmpty());
        QVERIFY(writeFile(path, QJsonDocument(QJsonArray{original}).toJson()));

        auto read = AnnotationManifest::read(path);
        QVERIFY(std::holds_alternative<QList<QJsonObject>>(read));
        QList<QJsonObject> clips = std::get<QList<QJsonObject>>(read);
        // A reference into the list, so the two assignments below change what is later written.
        QJsonObject &clip = clips.first();
        const QList<MIDINotePreview> notes = AnnotationClip::notes(clip.value("annotations"));
        QCOMPARE(notes.size(), 2);
        // The first note's empty bend list and this two-point curve both have to survive the trip.
        QCOMPARE(notes.at(1).pitchBends, (QList<PitchBendPoint>{{0, 0}, {0.5, -1.25}}));
        const std::optional<BeatMapState> rhythm = AnnotationClip::rhythm(clip);
        QVERIFY(rhythm);
        // The old array goes in beside the notes because a note value has no place for keys such
        // as "confidence" or "tags"; they have to be taken over from the element the note came
        // from.
        clip["annotations"] = AnnotationClip::annotations(notes, clip.value("annotations"));
        // The old object is passed for the same reason: "annotator" is in it but not in the beat
        // map. The downbeat times come out as before because indices 0 and 3 name the beats at 0.5
        // s and 2.0 s.
        clip["rhythm_annotation"] = AnnotationClip::rhythmAnnotation(*rhythm, clip.value("rhythm_annotation"));
        // An empty result means success; a value would be the error.
        QVERIFY(!AnnotationManifest::write(path, clips));

        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Parsed documents are compared, so indentation and key order in the file do not matter.
        QCOMPARE(QJsonDocument::fromJson(written.readAll()), QJsonDocument(QJsonArray{original}));
    }

    void noteWithoutIDKeepsItsKeysOnceIdentified()
    {
        // The element has no id, and the id is what links a note to its element. Putting one into
        // the array first lets the note read from it be matched again when written, which is how
        // "lane" is kept.
        const QJsonValue annotations =
            AnnotationClip::identified(QJsonArray{object(R"({"start": 1, "end": 2, "pitch": 40, "lane": "tom"})")});
        const QList<MIDINotePreview> notes = AnnotationClip::notes(annotations);
        QCOMPARE(notes.size(), 1);
        // Reading takes over the id now stored in the array and does not make up a second one.
        QCOMPARE(annotations.toArray().at(0).toObject().value("id").toString(), notes.first().id);
        const QJsonObject written = AnnotationClip::annotations(notes, annotations).at(0).toObject();
        QCOMPARE(written.value("lane").toString(), QStringLiteral("tom"));
        QCOMPARE(written.value("id").toString(), notes.first().id);
    }

    void notesAreReadWithTheirDefaults_data()
    {
        QTest::addColumn<QByteArray>("annotations");
        QTest::addColumn<QList<int>>("pitches");
        QTest::addColumn<QList<int>>("velocities");
        // A missing pitch or one given as text drops that note alone. 41.7 is cut to 41, where
        // rounding would give 42.
        QTest::newRow("no pitch, text pitch: dropped")
            << QByteArray(R"([{"start": 0, "end": 1}, {"start": 0, "end": 1, "pitch": "40"},
                             {"start": 0, "end": 1, "pitch": 41.7, "velocity": 12}])")
            << QList<int>{41} << QList<int>{12};
        QTest::newRow("no velocity: 96") << QByteArray(R"([{"start": 0, "end": 1, "pitch": 42}])")
                                         << QList<int>{42} << QList<int>{96};
        // Stricter than a bad pitch: one element that is not an object empties the whole list,
        // including the valid note before it.
        QTest::newRow("an element not an object: no notes")
            << QByteArray(R"([{"start": 0, "end": 1, "pitch": 42}, null])") << QList<int>{} << QList<int>{};
        QTest::newRow("not an array: no notes") << QByteArray(R"({"start": 0, "end": 1, "pitch": 42})")
                                                << QList<int>{} << QList<int>{};
    }

    void notesAreReadWithTheirDefaults()
    {
        QFETCH(QByteArray, annotations);
        QFETCH(QList<int>, pitches);
        QFETCH(QList<int>, velocities);
        const QJsonDocument document = QJsonDocument::fromJson(annotations);
        // A QJsonDocument holds either an array or an object, and the last row needs the object
        // passed on as it is to show that it yields no notes.
        const QJsonValue value = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
        const QList<MIDINotePreview> notes = AnnotationClip::notes(value);
        QList<int> readPitches, readVelocities;
        for (const MIDINotePreview &note : notes) {
            readPitches.append(note.pitch);
            readVelocities.append(note.velocity);
            // None of the rows gives a status or an id, so both values come from the reader:
            // "prediction", and an id that is merely required not to be empty.
            QCOMPARE(note.annotationStatus, QStringLiteral("prediction"));
            QVERIFY(!note.id.isEmpty());
        }
        QCOMPARE(readPitches, pitches);
        QCOMPARE(readVelocities, velocities);
    }

    void rhythmSpansTheClip_data()
    {
        QTest::addColumn<QByteArray>("clip");
        QTest::addColumn<bool>("used");
        QTest::addColumn<double>("trimEnd");
        QTest::addColumn<int>("numerator");
        QTest::addColumn<int>("denominator");
        // Without an end the clip counts as 20 s long, whatever its start; 12.5 does not enter
        // into the result.
        QTest::newRow("no end") << QByteArray(R"({"start": 12.5, "rhythm_annotation": {"beat_times": [1]}})")
                                << true << 20.0 << 4 << 4;
        // 5 - 8 would be -3, so the length is held at 0. An empty list of beat times still counts
        // as a rhythm.
        QTest::newRow("end before start")
            << QByteArray(R"({"start": 8, "end": 5, "rhythm_annotation": {"beat_times": [], "meter_numerator": 7,
                              "meter_denominator": 8}})")
            << true << 0.0 << 7 << 8;
        // Downbeat indices alone are not enough: without beat times there is no rhythm. The
        // numbers in this row and the next are fillers that are not compared.
        QTest::newRow("no beat times") << QByteArray(R"({"rhythm_annotation": {"downbeat_indices": [0]}})") << false
                                       << 0.0 << 4 << 4;
        QTest::newRow("no rhythm annotation") << QByteArray(R"({"end": 4})") << false << 0.0 << 4 << 4;
    }

    void rhythmSpansTheClip()
    {
        QFETCH(QByteArray, clip);
        QFETCH(bool, used);
        QFETCH(double, trimEnd);
        QFETCH(int, numerator);
        QFETCH(int, denominator);
        const std::optional<BeatMapState> rhythm = AnnotationClip::rhythm(QJsonDocument::fromJson(clip).object());
        QCOMPARE(rhythm.has_value(), used);
        // The rows without a rhythm are finished here; going on would dereference an empty
        // optional.
        if (!rhythm)
            return;
        // The beat map runs on the clip's own time, so it begins at 0 even when the clip starts at
        // 12.5 s in the recording.
        QCOMPARE(rhythm->trimStart, 0.0);
        QCOMPARE(rhythm->trimEnd, trimEnd);
        QCOMPARE(rhythm->meterNumerator, numerator);
        QCOMPARE(rhythm->meterDenominator, denominator);
    }

    // A hand-edited manifest reaches the editors and the MIDI writer only
    // within what they rely on, as a project's beat map does.
    void rhythmIsRepairedOnReading()
    {
        const QByteArray clip = R"({"end": 4, "rhythm_annotation": {"beat_times": [1.5, 0.5, 1.0, 1.0],
            "downbeat_indices": [0, 1, 9, -2], "meter_numerator": 0, "meter_denominator": 3}})";
        const std::optional<BeatMapState> rhythm = AnnotationClip::rhythm(QJsonDocument::fromJson(clip).object());
        QVERIFY(rhythm);
        // The beats are sorted and the repeated 1.0 is kept once.
        QCOMPARE(rhythm->beats, (QList<double>{0.5, 1.0, 1.5}));
        // Index 0 meant 1.5 s, now beat 2, and index 1 meant 0.5 s, now beat 0. Indices 9 and -2
        // match no beat and are dropped.
        QCOMPARE(rhythm->barStarts, (QSet<int>{0, 2})); // 1.5 s and 0.5 s, moved with their beats
        // A numerator of 0 and a denominator of 3 are both replaced by 4.
        QCOMPARE(rhythm->meterNumerator, 4);
        QCOMPARE(rhythm->meterDenominator, 4);
    }

    void downbeatTimesNameOnlyExistingBeats()
    {
        BeatMapState map;
        map.beats = {0.5, 1.0, 1.5};
        // Index 7 has no beat, as there are only three. Bar starts are an unordered set, so the
        // order written here carries no meaning.
        map.barStarts = {7, 2, 0};
        map.meterNumerator = 2;
        map.meterDenominator = 4;
        // A null value stands for a clip that had no rhythm object before, so there are no other
        // keys to carry over.
        const QJsonObject written = AnnotationClip::rhythmAnnotation(map, QJsonValue());
        // The indices are written in ascending order and 7 is kept, while the times below list
        // only beats 0 and 2. The two lists can therefore differ in length.
        QCOMPARE(written.value("downbeat_indices").toArray(), (QJsonArray{0, 2, 7}));
        QCOMPARE(written.value("downbeat_times").toArray(), (QJsonArray{0.5, 1.5}));
        QCOMPARE(written.value("beat_times").toArray(), (QJsonArray{0.5, 1.0, 1.5}));
        QCOMPARE(written.value("meter_numerator").toInt(), 2);
        QCOMPARE(written.value("meter_denominator").toInt(), 4);
    }

    // Relative names are joined to the folder and their dot segments removed, and a name may lead
    // out of the folder through its parent. An absolute name ignores the folder.
    void pathsResolveAgainstTheManifestFolder_data()
    {
        QTest::addColumn<QString>("audio");
        QTest::addColumn<QString>("resolved");
        QTest::newRow("relative") << "clips/one.wav" << "/reviews/set/clips/one.wav";
        QTest::newRow("dot segments") << "./clips/../two.wav" << "/reviews/set/two.wav";
        QTest::newRow("parent folder") << "../shared/three.wav" << "/reviews/shared/three.wav";
        QTest::newRow("absolute") << "/data/four.wav" << "/data/four.wav";
    }

    void pathsResolveAgainstTheManifestFolder()
    {
        QFETCH(QString, audio);
        QFETCH(QString, resolved);
        QCOMPARE(AnnotationPaths::resolved(audio, QStringLiteral("/reviews/set")), resolved);
    }

    // Only the part after the last dot of the file name is replaced, so take.one.wav keeps
    // "take.one". A dot in a folder name does not count: /d.v2/raw has no extension and simply
    // gains the new ending.
    void outputsReplaceTheLastExtension_data()
    {
        QTest::addColumn<QString>("audio");
        QTest::addColumn<QString>("midi");
        QTest::addColumn<QString>("beats");
        QTest::newRow("wav") << "/d/clip07.wav" << "/d/clip07.corrected.mid" << "/d/clip07.corrected.beats.json";
        QTest::newRow("two dots") << "take.one.wav" << "take.one.corrected.mid" << "take.one.corrected.beats.json";
        QTest::newRow("no extension") << "clips/raw" << "clips/raw.corrected.mid" << "clips/raw.corrected.beats.json";
        QTest::newRow("dotted folder") << "/d.v2/raw" << "/d.v2/raw.corrected.mid" << "/d.v2/raw.corrected.beats.json";
    }

    void outputsReplaceTheLastExtension()
    {
        QFETCH(QString, audio);
        QFETCH(QString, midi);
        QFETCH(QString, beats);
        QCOMPARE(AnnotationPaths::outputs(audio), (AnnotationPaths::Outputs{midi, beats}));
    }

    // A value that is not text and an empty text are treated alike, as no audio, so a caller has
    // one case to handle.
    void clipWithoutAudioHasNone()
    {
        QVERIFY(!AnnotationPaths::audio(object(R"({"audio": 3})")));
        QVERIFY(!AnnotationPaths::audio(object(R"({"audio": ""})")));
        QCOMPARE(AnnotationPaths::audio(object(R"({"audio": "a.wav"})")), QStringLiteral("a.wav"));
    }

    // A missing value or one that is not text falls back to drums, while "guitar" and "automatic"
    // become piano. Case matters: "Piano" is not taken as "piano" and gives drums. An identifier
    // such as "kit_v9" passes through unchanged.
    void reviewProfileFromTheFirstClip_data()
    {
        QTest::addColumn<QByteArray>("clip");
        QTest::addColumn<QString>("profile");
        QTest::newRow("absent") << QByteArray("{}") << "drums";
        QTest::newRow("not text") << QByteArray(R"({"source_profile": 3})") << "drums";
        QTest::newRow("guitar") << QByteArray(R"({"source_profile": "guitar"})") << "piano";
        QTest::newRow("automatic") << QByteArray(R"({"source_profile": "automatic"})") << "piano";
        QTest::newRow("piano_ai") << QByteArray(R"({"source_profile": "piano_ai"})") << "piano_ai";
        QTest::newRow("capital letter") << QByteArray(R"({"source_profile": "Piano"})") << "drums";
        QTest::newRow("catalog model") << QByteArray(R"({"source_profile": "kit_v9"})") << "kit_v9";
    }

    void reviewProfileFromTheFirstClip()
    {
        QFETCH(QByteArray, clip);
        QFETCH(QString, profile);
        QCOMPARE(AnnotationManifest::reviewProfile(QJsonDocument::fromJson(clip).object()).rawValue(), profile);
    }

    void beatsFileHoldsOnlyTheFiveKeys()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("one.corrected.beats.json");
        // This rhythm object has six keys. Taking "annotator" out of the expectation leaves the
        // five that the file may hold.
        const QJsonObject rhythm = object(reviewedClip).value("rhythm_annotation").toObject();
        QVERIFY(!AnnotationBeatsFile::write(path, rhythm));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QJsonObject expected = rhythm;
        expected.remove("annotator");
        QCOMPARE(QJsonDocument::fromJson(file.readAll()).object(), expected);
    }

    // The parent folder does not exist, so neither file can be created. The two writers use
    // different codes, 4 for the manifest and 5 for the beats file.
    void writesThatCannotHappenSayWhy()
    {
        const QString nowhere = QStringLiteral("/nonexistent/folder/manifest.json");
        const auto manifest = AnnotationManifest::write(nowhere, {object(reviewedClip)});
        QVERIFY(manifest);
        QCOMPARE(manifest->code, 4);
        const auto beats = AnnotationBeatsFile::write(nowhere, {});
        QVERIFY(beats);
        QCOMPARE(beats->code, 5);
    }
};

// Runs with a core application only, so the tests need no display.
QTEST_GUILESS_MAIN(AnnotationManifestTest)
#include "tst_annotationmanifest.moc"
