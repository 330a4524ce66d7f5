/*
 * Flips normalisation on a launched controller with a scripted engine and checks that the matching
 * job starts, then that a second flip is refused while that job runs. Each data row gives the new
 * switch state and the operation that the engine request must name. The engine is replaced after
 * launch and before the first flip, so that the job reaches the scripted one.
 */
#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "app/SCORELOOMAppDelegate.h"
#include "app/SidebarToggleButton.h"
#include "services/EngineClient.h"
#include "FakeCheckout.h"

#include <QAction>
#include <QFile>
#include <QTest>

// Switching normalisation re-analyses the source; while a job runs the switch
// is refused, so the option shown always matches the audio in use.
class NormalizeToggleTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void switchingStartsTheMatchingJob_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("kind");
        QTest::newRow("on: normalise first") << true << QStringLiteral("normalize");
        QTest::newRow("off: analyse the source") << false << QStringLiteral("analyze");
    }

    void switchingStartsTheMatchingJob()
    {
        QFETCH(bool, on);
        QFETCH(QString, kind);
        FakeCheckout checkout;
        QTemporaryDir folder;
        SCORELOOMAppDelegate controller;
        controller.applicationDidFinishLaunching();
        delete controller.engine.data();
        controller.engine = new EngineClient(checkout.search(QStringLiteral("progress_then_wait")), &controller);
        const QString source = folder.filePath(QStringLiteral("take.wav"));
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("RIFF");
        file.close();
        controller.sourceURL = QUrl::fromLocalFile(source);
        // Starting from the opposite value makes the call below a real change in both rows: with
        // on = true the controller begins at false.
        controller.normalizesWaveform = !on;

        controller.setNormalizeEnabled(on);
        QCOMPARE(controller.normalizesWaveform, on);
        QVERIFY(controller.engine->isBusy());
        QTRY_COMPARE_WITH_TIMEOUT(checkout.launches().size(), 1, 10000);
        QCOMPARE(checkout.launches().value(0).value("request").toObject().value("operation").toString(), kind);

        // A second switch while that job runs changes nothing.
        controller.normalizeButton->click();
        QCOMPARE(controller.normalizesWaveform, on);
        QCOMPARE(controller.normalizeButton->isChecked(), on);
        QCOMPARE(controller.normalizeMenuItem->isChecked(), on);
        QCOMPARE(controller.status->stringValue(), QStringLiteral("Wait for the current process to finish"));
        // The scripted job does not end by itself, so the test stops it and waits for the client
        // to go idle before the controller is destroyed.
        controller.engine->terminateProcess();
        QTRY_VERIFY_WITH_TIMEOUT(!controller.engine->isBusy(), 10000);
    }
};

QTEST_MAIN(NormalizeToggleTest)
#include "tst_normalizetoggle.moc"
