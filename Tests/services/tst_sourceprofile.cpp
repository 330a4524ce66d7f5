/*
 * Pins down how a source profile maps between its kind, raw text, title and model flags, and how
 * the controller shows the chosen one in a menu tooltip. Table rows feed one check function for
 * the fixed profiles and one for parsing raw text; both go through fromRawValue, so the stored
 * text has to survive a round trip. Text that is no fixed raw value but fits the identifier
 * pattern becomes a cloud catalog profile, and the rest is rejected. The menu test builds the
 * controller without launching it.
 */
#include "app/SCORELOOMAppDelegate.h"
#include "services/SourceProfile.h"

#include <QAction>
#include <QStandardPaths>
#include <QTest>

using Kind = SourceProfile::Kind;
using OptionalText = std::optional<QString>;
using OptionalProfile = std::optional<SourceProfile>;

Q_DECLARE_METATYPE(SourceProfile::Kind)

class SourceProfileTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void fixedProfiles_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("rawValue");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("usesTrainedAI");
        QTest::addColumn<bool>("runsOnCloud");

        // Titles hold characters outside ASCII, such as the middle dot and the long dash, so the
        // byte strings are decoded as UTF-8.
        const auto row = [](const char *name, Kind kind, const char *raw, const char *title, bool trained, bool cloud) {
            QTest::newRow(name) << kind << QString::fromUtf8(raw) << QString::fromUtf8(title) << trained << cloud;
        };
        row("automatic", Kind::automatic, "automatic", "Automatic", false, false);
        row("piano", Kind::piano, "piano", "Basic Pitch · Offline", false, false);
        row("pianoAI", Kind::pianoAI, "piano_ai", "Piano - Model 1.3.3", true, true);
        // Trained but not on the cloud makes a legacy profile: the check expects no cloud
        // identifier and isLegacy() true, unlike the row above, which expects piano_ai and false.
        row("pianoAI132", Kind::pianoAI132, "piano_ai_132", "Piano - Model 1.3.2", true, false);
        row("guitar", Kind::guitar, "guitar", "Guitar", false, false);
        row("guitarPicked", Kind::guitarPicked, "guitar_picked", "Acoustic Guitar - Model 0.1.0 (Picked)", true, true);
        row("guitarStrummed", Kind::guitarStrummed, "guitar_strummed", "Acoustic Guitar - Model 0.1.0 (Strummed)",
            true, true);
        row("bass", Kind::bass, "bass", "Bass", false, false);
        row("voice", Kind::voice, "voice", "Voice", false, false);
        row("drums", Kind::drums, "drums", "Drum Set - Model 1.1", true, true);
        row("vocalSolo", Kind::vocalSolo, "vocal_solo", "Vocals — Solo (Experimental)", true, true);
        row("vocalHarmony", Kind::vocalHarmony, "vocal_harmony", "Vocals — Harmony Model 0.1 (Experimental)", true,
            true);
        row("vocalHarmonyRefined", Kind::vocalHarmonyRefined, "vocal_harmony_segmented_research",
            "Vocals — Harmony Refined Notes (Experimental)", true, false);
    }

    void fixedProfiles()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, rawValue);
        QFETCH(QString, title);
        QFETCH(bool, usesTrainedAI);
        QFETCH(bool, runsOnCloud);

        const SourceProfile profile(kind);
        QCOMPARE(profile.rawValue(), rawValue);
        QCOMPARE(profile.title(), title);
        QCOMPARE(profile.usesTrainedAI(), usesTrainedAI);
        // A cloud profile's identifier is its raw value, so drums gives drums; a profile that is
        // not on the cloud gives an empty optional, not an empty string.
        QCOMPARE(profile.cloudModelIdentifier(), runsOnCloud ? OptionalText(rawValue) : OptionalText());
        QCOMPARE(profile.isLegacy(), usesTrainedAI && !runsOnCloud);

        const OptionalProfile readBack = SourceProfile::fromRawValue(rawValue);
        QVERIFY(readBack);
        QCOMPARE(readBack->kind(), kind);
        QVERIFY(SourceProfile::fixedProfiles().contains(profile));
    }

    void thirteenFixedProfilesWithDistinctRawValues()
    {
        const QList<SourceProfile> profiles = SourceProfile::fixedProfiles();
        QCOMPARE(profiles.size(), 13);
        // Duplicates collapse in the set, so 13 entries from 13 profiles mean that no two share a
        // raw value.
        QSet<QString> rawValues;
        for (const SourceProfile &profile : profiles)
            rawValues.insert(profile.rawValue());
        QCOMPARE(rawValues.size(), 13);
    }

    void readingRawValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<OptionalProfile>("expected");

        // The text also fits the catalog pattern of lower-case letters and underscores, so the
        // fixed values have to be tried first; otherwise it would come back with kind cloud.
        QTest::newRow("fixed raw value before the catalog pattern")
            << "vocal_harmony_segmented_research" << OptionalProfile(Kind::vocalHarmonyRefined);
        QTest::newRow("fixed piano_ai is never a catalog model") << "piano_ai" << OptionalProfile(Kind::pianoAI);
        // Close to the kind's name vocalHarmonyRefined but not its raw value, so it is read as a
        // catalog model.
        QTest::newRow("unknown lower-case id") << "vocal_harmony_refined"
                                               << OptionalProfile(SourceProfile::cloud("vocal_harmony_refined"));
        QTest::newRow("one letter") << "x" << OptionalProfile(SourceProfile::cloud("x"));
        // One letter plus 63 digits is the longest accepted length; the next row is one character
        // over.
        QTest::newRow("64 characters") << "a" + QString(63, u'9') << OptionalProfile(SourceProfile::cloud("a" + QString(63, u'9')));
        QTest::newRow("65 characters") << QString(65, u'a') << OptionalProfile();
        QTest::newRow("empty") << "" << OptionalProfile();
        QTest::newRow("upper case") << "Piano" << OptionalProfile();
        QTest::newRow("leading digit") << "2piano" << OptionalProfile();
        QTest::newRow("leading underscore") << "_piano" << OptionalProfile();
        QTest::newRow("hyphen") << "piano-ai" << OptionalProfile();
        QTest::newRow("blank") << "piano ai" << OptionalProfile();
        // In a regular expression a plain dollar sign also matches before a final newline, so this
        // row fails if a pattern is not anchored at the very end.
        QTest::newRow("trailing newline") << "piano_v2\n" << OptionalProfile();
        QTest::newRow("non-ASCII letter") << "pianö" << OptionalProfile();
    }

    void readingRawValues()
    {
        QFETCH(QString, text);
        QFETCH(OptionalProfile, expected);

        const OptionalProfile profile = SourceProfile::fromRawValue(text);
        QCOMPARE(profile.has_value(), expected.has_value());
        if (profile) {
            QCOMPARE(profile->kind(), expected->kind());
            QCOMPARE(profile->rawValue(), text);
        }
    }

    void catalogModels()
    {
        // cloud() given a fixed raw value has to equal the fixed profile, even for piano, which
        // has no cloud model; a suffix such as _v2 makes a different profile.
        QVERIFY(SourceProfile::cloud("drums") == SourceProfile(Kind::drums));
        QVERIFY(!(SourceProfile::cloud("drums_v2") == SourceProfile(Kind::drums)));
        QVERIFY(SourceProfile::cloud("piano") == SourceProfile(Kind::piano));

        const SourceProfile model = SourceProfile::cloud("vocal_harmony_v2");
        QCOMPARE(model.kind(), Kind::cloud);
        QCOMPARE(model.title(), QStringLiteral("Vocal Harmony V2"));
        QCOMPARE(SourceProfile::cloud("new_model_x").title(), QStringLiteral("New Model X"));
        // Each underscore turns into one space, so an empty word between two of them leaves two
        // spaces.
        QCOMPARE(SourceProfile::cloud("double__gap").title(), QStringLiteral("Double  Gap"));
        QVERIFY(model.usesTrainedAI());
        QCOMPARE(model.cloudModelIdentifier(), OptionalText("vocal_harmony_v2"));
        QVERIFY(!model.isLegacy());
    }

    void converterMenuItemNamesTheSelectedProfile()
    {
        SCORELOOMAppDelegate controller;
        QCOMPARE(controller.selectedSourceProfileValue, SourceProfile(Kind::piano));
        controller.updateInstrumentMenuState(); // no menu item yet: nothing to do

        QAction item(QStringLiteral("Choose Converter Model…"));
        item.setEnabled(false);
        controller.converterMenuItem = &item;
        controller.updateInstrumentMenuState();
        QCOMPARE(item.toolTip(), QStringLiteral("Current model: Basic Pitch · Offline"));

        controller.selectedSourceProfileValue = SourceProfile::cloud("new_model_x");
        controller.updateInstrumentMenuState();
        QCOMPARE(item.toolTip(), QStringLiteral("Current model: New Model X"));
        // Only the tooltip may change: the action was disabled beforehand so that an update that
        // enables it would show up here.
        QCOMPARE(item.text(), QStringLiteral("Choose Converter Model…"));
        QVERIFY(!item.isEnabled());
    }
};

QTEST_MAIN(SourceProfileTest)
#include "tst_sourceprofile.moc"
