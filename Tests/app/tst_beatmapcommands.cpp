#include "app/AnimatedStatusTextField.h"
#include "app/ApplicationSetup.h"
#include "app/DropWaveformView.h"
#include "app/ReplaceOnClickTextField.h"
#include "app/SCORELOOMAppDelegate.h"
#include "SteadyAnalysis.h"
#include "app/ToolButton.h"

#include <QAction>
#include <QMainWindow>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QUndoStack>
#include <functional>

namespace {

using Command = std::function<void(SCORELOOMAppDelegate &)>;

} // namespace

class BeatMapCommandsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SCORELOOMAppDelegate> controller;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        configureApplication(*qApp);
    }

    void init()
    {
        controller = std::make_unique<SCORELOOMAppDelegate>();
        controller->applicationDidFinishLaunching();
        controller->waveform->setSnapshot(steadyAnalysis(10));
        controller->waveform->setPlayhead(2.25);
    }

    void cleanup() { controller.reset(); }

    void statusTexts_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("undoSteps");

        const auto selecting = [](QSet<int> beats, Command then) {
            return Command([beats, then](SCORELOOMAppDelegate &c) {
                c.waveform->setSelectedBeatIndices(beats);
                then(c);
            });
        };
        const auto steadyGrid = [](const char *typed) {
            return Command([typed](SCORELOOMAppDelegate &c) {
                c.tempo->setText(QString::fromLatin1(typed));
                c.createSteadyGrid();
            });
        };
        const Command deleteBeats = &SCORELOOMAppDelegate::deleteBeats;
        QTest::newRow("delete one") << selecting({3}, deleteBeats)
                                    << QStringLiteral("Deleted 1 beat bar · Undo restores it") << 1;
        QTest::newRow("delete two") << selecting({3, 5}, deleteBeats)
                                    << QStringLiteral("Deleted 2 beat bars · Undo restores them") << 1;
        QTest::newRow("delete nothing") << deleteBeats
                                        << QStringLiteral("Select one or more beat bars before deleting") << 0;
        QTest::newRow("clear") << Command(&SCORELOOMAppDelegate::clearAllBeats)
                               << QStringLiteral("All beat bars cleared · Undo restores the grid") << 1;
        QTest::newRow("downbeat") << Command(&SCORELOOMAppDelegate::markDownbeat)
                                  << QStringLiteral("Downbeat inserted at cursor") << 1;
        QTest::newRow("insert bar") << Command(&SCORELOOMAppDelegate::insertBar) << QStringLiteral("Insert Beat Bar")
                                    << 1;
        QTest::newRow("spread without a selection")
            << Command(&SCORELOOMAppDelegate::equalSpreadBeatBars)
            << QStringLiteral("Select one starting downbeat before using Equal Spread") << 0;
        QTest::newRow("spread from a plain beat")
            << selecting({1}, &SCORELOOMAppDelegate::equalSpreadBeatBars)
            << QStringLiteral("The selected beat bar must be a downbeat") << 0;
        QTest::newRow("spread of even beats")
            << selecting({4}, &SCORELOOMAppDelegate::equalSpreadBeatBars)
            << QStringLiteral("The 3 inner beat bars are already equally spaced") << 0;
        QTest::newRow("steady grid") << steadyGrid(" 120 ")
                                     << QStringLiteral("Created a steady 120.0 BPM grid from this downbeat") << 1;
        QTest::newRow("steady grid from letters")
            << steadyGrid("fast") << QStringLiteral("Enter a tempo between 20 and 400 BPM first") << 0;
        QTest::newRow("steady grid below 20")
            << steadyGrid("19.9") << QStringLiteral("Enter a tempo between 20 and 400 BPM first") << 0;
        QTest::newRow("steady grid above 400")
            << steadyGrid("400.1") << QStringLiteral("Enter a tempo between 20 and 400 BPM first") << 0;
    }

    void statusTexts()
    {
        QFETCH(Command, command);
        QFETCH(QString, text);
        QFETCH(int, undoSteps);
        command(*controller);
        QCOMPARE(controller->status->stringValue(), text);
        QCOMPARE(controller->undoManager()->count(), undoSteps);
    }

    void gridAndCurveFollowTheirButtons_data()
    {
        QTest::addColumn<bool>("curve");
        QTest::addColumn<double>("duration");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("text");
        QTest::newRow("grid at 600 s") << false << 600.0 << true << QString();
        QTest::newRow("grid at 601 s") << false << 601.0 << false
                                       << QStringLiteral("Beat Grid is disabled for audio longer than 10 minutes");
        QTest::newRow("curve at 300 s") << true << 300.0 << true << QString();
        QTest::newRow("curve at 301 s") << true << 301.0 << false
                                        << QStringLiteral("Tempo Curve is disabled for audio longer than 5 minutes");
    }

    void gridAndCurveFollowTheirButtons()
    {
        QFETCH(bool, curve);
        QFETCH(double, duration);
        QFETCH(bool, shown);
        QFETCH(QString, text);
        controller->waveform->setSnapshot(steadyAnalysis(duration));
        controller->waveform->setShowsBeats(false);
        controller->waveform->setShowsTempo(false);
        controller->validateMainMenu();
        controller->status->setStringValue(QString());
        auto *button = new QPushButton(controller->window);
        button->setCheckable(true);
        (curve ? controller->curveButton : controller->gridButton) = button;

        curve ? controller->toggleCurveFromMenu() : controller->toggleGridFromMenu();
        QCOMPARE(curve ? controller->waveform->showsTempo() : controller->waveform->showsBeats(), shown);
        QCOMPARE(button->isChecked(), shown);
        QCOMPARE((curve ? controller->curveMenuItem : controller->gridMenuItem)->isChecked(), shown);
        QCOMPARE(controller->status->stringValue(), text);

        // Switching off is never refused.
        button->setChecked(false);
        curve ? controller->toggleCurve(button) : controller->toggleGrid(button);
        QVERIFY(!(curve ? controller->waveform->showsTempo() : controller->waveform->showsBeats()));
    }

    void linkFollowsItsButton()
    {
        controller->waveform->setSelectedBeatIndices({2});
        controller->toggleBeatLockFromMenu();
        QVERIFY(!controller->waveform->locksBeatGrid()); // no button: nothing happens

        auto *button = new ToolButton(QStringLiteral("link"), QStringLiteral("Link"), {});
        button->setParent(controller->window);
        button->setButtonType(ToolButton::ButtonType::toggle);
        controller->lockButton = button;
        controller->toggleBeatLockFromMenu();
        QVERIFY(controller->waveform->locksBeatGrid());
        QVERIFY(controller->waveform->selectedBeatIndices().isEmpty());
        QVERIFY(button->isChecked() && button->activeAppearance);
        QCOMPARE(button->toolTip(), QStringLiteral("Move all beat bars together — L"));
        QVERIFY(controller->linkMenuItem->isChecked());
        QCOMPARE(controller->status->stringValue(),
                 QStringLiteral("Beat grid linked · dragging any beat moves all bars together"));

        controller->toggleBeatLockFromMenu();
        QVERIFY(!controller->waveform->locksBeatGrid());
        QVERIFY(!controller->linkMenuItem->isChecked());
        QCOMPARE(button->toolTip(), QStringLiteral("Move beat bars independently — L"));
        QCOMPARE(controller->status->stringValue(),
                 QStringLiteral("Beat grid unlinked · beat bars can move independently"));
    }
};

QTEST_MAIN(BeatMapCommandsTest)
#include "tst_beatmapcommands.moc"
