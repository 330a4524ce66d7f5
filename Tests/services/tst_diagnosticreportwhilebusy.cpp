// The diagnostic report waits for a running engine job; the beat fixture does not.
#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "app/SCORELOOMAppDelegate.h"
#include "model/AnalysisSnapshot.h"
#include "services/EngineClient.h"
#include "FakeCheckout.h"

#include <QJsonObject>
#include <QSettings>
#include <QTest>

// Holds one job open on a fake engine while both controller actions are called. The prompts are
// replaced by lambdas that note their names in `asked`, so the list tells which action got as far
// as asking.
class DiagnosticReportWhileBusyTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QSettings().clear();
    }

    void reportWaitsFixtureGoesOn()
    {
        FakeCheckout checkout;
        SCORELOOMAppDelegate controller;
        controller.applicationDidFinishLaunching();
        // The controller's own client is replaced before the job starts, so the job goes to the
        // fake engine in the temporary checkout.
        delete controller.engine.data();
        controller.engine = new EngineClient(checkout.search("progress_then_wait"), &controller);

        AnalysisSnapshot snapshot;
        snapshot.duration = 4;
        snapshot.bpm = 120;
        snapshot.beats = {0, 0.5, 1};
        controller.waveform->setSnapshot(snapshot);
        controller.sourceURL = QUrl::fromLocalFile(checkout.path() + "/take.wav");
        controller.generatedDiagnosticNotes = {MIDINotePreview::make(0, 1, 60, 90)};
        QStringList asked;
        controller.promptDiagnosticReview = [&] {
            asked << "review";
            return std::optional<DiagnosticReviewAnswers>();
        };
        controller.chooseBeatFixturePath = [&](const QString &) {
            asked << "fixture panel";
            return QString();
        };

        // The completion callback captures this by reference, which is why the test ends by
        // waiting for it.
        bool completed = false;
        controller.engine->run(QJsonObject{{"command", "analyze"}}, [](const EngineEvent &) {},
                               [&](const std::optional<ScoreloomError> &) { completed = true; });
        QTRY_VERIFY_WITH_TIMEOUT(controller.engine->isBusy(), 5000);

        controller.exportDiagnosticReport();
        QCOMPARE(controller.status->stringValue(), QStringLiteral("Wait for the current process to finish"));
        controller.saveFixture();
        // Had the report reached its prompt, "review" would stand first in the list; a single
        // entry shows that it stopped before asking.
        QCOMPARE(asked, QStringList{"fixture panel"});

        // This fake engine runs on until it is told to stop, so without this call the completion
        // would not come.
        controller.engine->terminateProcess();
        QTRY_VERIFY_WITH_TIMEOUT(completed, 10000);
    }
};

QTEST_MAIN(DiagnosticReportWhileBusyTest)
#include "tst_diagnosticreportwhilebusy.moc"
