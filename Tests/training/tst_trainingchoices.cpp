/*
 * Checks how submitted form answers become training choices, which target a source profile
 * preselects, and when a typed developer key unlocks. The submission rows start from one
 * acceptable set of answers, change it, and name the refusal text they expect, with an empty text
 * standing for acceptance. trainingItemChoices returns a variant, so each check first has to find
 * out whether it holds the choices or a refusal. Qt Test calls each _data function first and then
 * runs the test of the same name once per row.
 */
#include "training/DeveloperKeyLock.h"
#include "training/TrainingSubmissionAnswers.h"
#include "training/TrainingTargets.h"

#include <QTest>

namespace {

// Accepted as they stand, so a refusal in a row comes from that row's change alone. The blanks
// around both names let the first test see the trimming.
TrainingSubmissionAnswers completeAnswers()
{
    TrainingSubmissionAnswers answers;
    answers.targetIndex = 2;
    // Flags go by position: 0, 3 and 4 are set here and come out as "notes", "pedal" and "beats".
    answers.aspectsChecked = {true, false, false, true, true, false};
    answers.setName = QStringLiteral("  Set 2\n");
    answers.trackName = QStringLiteral("\tEtude ");
    answers.rightsConfirmed = true;
    answers.splitIndex = 0;
    return answers;
}

} // namespace

class TrainingChoicesTest : public QObject {
    Q_OBJECT

private slots:
    void completeAnswersMakeTrimmedChoices()
    {
        const auto made = trainingItemChoices(completeAnswers(), false);
        // The pointer reaches into made and is null when made holds a refusal, so QVERIFY must
        // leave the test before the first dereference.
        const auto *choices = std::get_if<TrainingItemChoices>(&made);
        QVERIFY(choices);
        QCOMPARE(choices->target, trainingTargets()[2]);
        QCOMPARE(choices->trainingAspects, (QStringList{"notes", "pedal", "beats"}));
        QCOMPARE(choices->trainingSet, QStringLiteral("Set 2"));
        QCOMPARE(choices->itemTitle, QStringLiteral("Etude"));
        QCOMPARE(choices->split, QStringLiteral("train"));
        QVERIFY(choices->rightsCleared);
        QVERIFY(!choices->trainNow);
    }

    void refusalsComeInTheirOrder_data()
    {
        QTest::addColumn<std::function<void(TrainingSubmissionAnswers &)>>("change");
        QTest::addColumn<bool>("trainNow");
        QTest::addColumn<QString>("refusal"); // empty: accepted

        using Change = std::function<void(TrainingSubmissionAnswers &)>;
        const QString aspects = QStringLiteral("Select at least one corrected aspect for training");
        const QString names = QStringLiteral("Training set and track names are required");
        const QString rights = QStringLiteral("Confirm ML training rights before adding this recording");
        const QString heldOut =
            QStringLiteral("Validation and test tracks are held out and cannot be trained immediately");
        // Breaks two rules at once: the aspects are reported before the names.
        QTest::newRow("no aspect and no set name")
            << Change([](auto &a) { a.aspectsChecked.fill(false); a.setName.clear(); }) << false << aspects;
        // Blanks and line breaks trim to nothing, which counts as a missing name.
        QTest::newRow("set name of blanks") << Change([](auto &a) { a.setName = QStringLiteral(" \n "); }) << false
                                            << names;
        QTest::newRow("empty track, no rights")
            << Change([](auto &a) { a.trackName.clear(); a.rightsConfirmed = false; }) << false << names;
        // Missing rights and a held-out split trained at once would each be refused; the rights
        // come first.
        QTest::newRow("no rights, test split, train now")
            << Change([](auto &a) { a.rightsConfirmed = false; a.splitIndex = 2; }) << true << rights;
        QTest::newRow("train now with validation") << Change([](auto &a) { a.splitIndex = 1; }) << true << heldOut;
        QTest::newRow("train now with test") << Change([](auto &a) { a.splitIndex = 2; }) << true << heldOut;
        QTest::newRow("train now with train") << Change([](auto &) {}) << true << QString();
        // The split that was refused above is accepted here because trainNow is false: only the
        // two together are refused.
        QTest::newRow("test split added") << Change([](auto &a) { a.splitIndex = 2; }) << false << QString();
        // Index -1, no selection, counts as 0. That gives the first target and the "train" split,
        // so even training at once is accepted.
        QTest::newRow("nothing selected in the pop-ups")
            << Change([](auto &a) { a.splitIndex = -1; a.targetIndex = -1; }) << true << QString();
    }

    void refusalsComeInTheirOrder()
    {
        QFETCH(std::function<void(TrainingSubmissionAnswers &)>, change);
        QFETCH(bool, trainNow);
        QFETCH(QString, refusal);
        TrainingSubmissionAnswers answers = completeAnswers();
        change(answers);
        const auto made = trainingItemChoices(answers, trainNow);
        if (refusal.isEmpty()) {
            const auto *choices = std::get_if<TrainingItemChoices>(&made);
            QVERIFY(choices);
            QCOMPARE(choices->trainNow, trainNow);
            // Mirrors the fallback for no selection: max(-1, 0) reads entry 0, while a split index
            // of 2 stays 2.
            QCOMPARE(choices->split, trainingSplits()[std::max(answers.splitIndex, 0)].value);
            QCOMPARE(choices->target, trainingTargets()[std::max(answers.targetIndex, 0)]);
        } else {
            // std::get throws std::bad_variant_access if the answers were accepted after all, so
            // that case cannot pass unnoticed.
            QCOMPARE(std::get<QString>(made), refusal);
        }
    }

    void theConverterModelPreselectsTheTarget_data()
    {
        QTest::addColumn<QString>("profile"); // a raw value
        QTest::addColumn<QString>("instrument");
        QTest::newRow("vocal harmony refined") << "vocal_harmony_segmented_research" << "voice";
        QTest::newRow("guitar strummed") << "guitar_strummed" << "guitar";
        QTest::newRow("bass") << "bass" << "bass";
        QTest::newRow("drums") << "drums" << "drums";
        QTest::newRow("automatic") << "automatic" << "piano";
        // A raw value outside the built-in names must still make a profile, and it then falls back
        // to piano just as "automatic" does.
        QTest::newRow("a catalog model") << "strings_v2" << "piano";
    }

    void theConverterModelPreselectsTheTarget()
    {
        QFETCH(QString, profile);
        QFETCH(QString, instrument);
        const std::optional<SourceProfile> chosen = SourceProfile::fromRawValue(profile);
        QVERIFY(chosen);
        // Compared by instrument and not by index, so the target list can be reordered without
        // touching the rows.
        QCOMPARE(trainingTargets()[defaultTrainingTargetIndex(*chosen)].instrument, instrument);
    }

    void onlyTheExactConfiguredKeyUnlocks_data()
    {
        QTest::addColumn<std::optional<QString>>("configured");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("unlocks");
        const std::optional<QString> key = QStringLiteral("4711");
        QTest::newRow("no key, empty entry") << std::optional<QString>() << "" << false;
        QTest::newRow("no key, some entry") << std::optional<QString>() << "4711" << false;
        QTest::newRow("empty key, empty entry") << std::optional<QString>(QString()) << "" << false;
        QTest::newRow("empty entry") << key << "" << false;
        QTest::newRow("wrong key") << key << "4712" << false;
        QTest::newRow("right key") << key << "4711" << true;
        // Unlike the set and track names, the typed key is not trimmed: one blank on either side
        // keeps it locked.
        QTest::newRow("right key and a blank") << key << "4711 " << false;
        QTest::newRow("blank and the right key") << key << " 4711" << false;
    }

    void onlyTheExactConfiguredKeyUnlocks()
    {
        QFETCH(std::optional<QString>, configured);
        QFETCH(QString, typed);
        QFETCH(bool, unlocks);
        QCOMPARE(developerKeyUnlocks(configured, typed), unlocks);
    }
};

QTEST_GUILESS_MAIN(TrainingChoicesTest)
#include "tst_trainingchoices.moc"
