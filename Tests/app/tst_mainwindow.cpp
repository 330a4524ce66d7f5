/*
 * Checks the main window's geometry to the point, its toolbar, activity row and counters, the
 * callbacks the editor views send to the controller, and the fade-in. Tests that need a controller
 * launch their own on the stack, so no window state carries over between them. Rows are measured
 * in the coordinates of the central widget, and a control's row is found by climbing from the
 * control to the central widget's direct child. The geometry tests wait until the window is
 * exposed, because the layout has to be settled before anything is measured.
 */
#include "app/AnchoredRowLayout.h"
#include "app/AnimatedStatusTextField.h"
#include "app/ApplicationSetup.h"
#include "app/DropWaveformView.h"
#include "app/ReplaceOnClickTextField.h"
#include "app/SCORELOOMAppDelegate.h"
#include "app/ToolButton.h"
#include "pianoroll/EditorGutterView.h"
#include "pianoroll/PianoRollView.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

namespace {

// Geometry of a widget in the window's content view.
QRect inContent(const SCORELOOMAppDelegate &controller, const QWidget *widget)
{
    QWidget *content = controller.window->centralWidget();
    return QRect(widget->mapTo(content, QPoint(0, 0)), widget->size());
}

// The direct child of the content view that holds `widget`: its row.
QWidget *rowOf(const SCORELOOMAppDelegate &controller, QWidget *widget)
{
    // Climbing ends with null if the widget isn't below the content view, which includes the
    // content view itself.
    QWidget *content = controller.window->centralWidget();
    while (widget && widget->parentWidget() != content)
        widget = widget->parentWidget();
    return widget;
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        configureApplication(*qApp);
    }

    void rowsShareTheHeight_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("default") << QSize(1120, 720);
        QTest::newRow("minimum") << QSize(850, 560);
    }

    void rowsShareTheHeight()
    {
        QFETCH(QSize, size);
        SCORELOOMAppDelegate controller;
        controller.applicationDidFinishLaunching();
        // The menu bar takes its height from the window, so that height is added to leave the
        // content view exactly the requested size. The comparison below confirms this before the
        // rows are measured.
        controller.window->resize(size + QSize(0, controller.window->menuBar()->sizeHint().height()));
        QVERIFY(QTest::qWaitForWindowExposed(controller.window));
        QWidget *content = controller.window->centralWidget();
        QCOMPARE(content->size(), size);

        const QRect header = inContent(controller, rowOf(controller, controller.barField));
        const QRect stage = inContent(controller, rowOf(controller, controller.waveform));
        const QRect toolbar = inContent(controller, rowOf(controller, controller.playButton));
        const QRect activity = inContent(controller, rowOf(controller, controller.status));
        const int width = size.width() - 24;
        QCOMPARE(header, QRect(12, 18, width, 54));
        // The stage takes what the fixed parts leave: 18 + 54 + 7 above it and 7 + 58 + 7 + 44 +
        // 10 below it add up to 205. At a height of 720 it is 515 tall; at 560 it is 355, still
        // above the 240 required below.
        QCOMPARE(stage, QRect(12, 18 + 54 + 7, width, size.height() - 205));
        // QRect::bottom is the last row inside the rectangle, so 1 is added to get the edge: at
        // height 720 the stage ends at 594 and the toolbar starts at 601.
        QCOMPARE(toolbar, QRect(12, stage.bottom() + 1 + 7, width, 58));
        QCOMPARE(activity, QRect(12, toolbar.bottom() + 1 + 7, width, 44));
        QCOMPARE(activity.bottom() + 1, size.height() - 10);
        QVERIFY(stage.height() >= 240);

        // The waveform takes the stage's height above the divider, the MIDI
        // header bar and the 190-point piano roll, beside the 54-point gutter.
        QCOMPARE(controller.pianoRoll->height(), 190);
        // At the default size this leaves 515 - 6 - 36 - 190 = 283 points, and 123 at the minimum.
        QCOMPARE(controller.waveform->height(), stage.height() - 6 - 36 - 190);
        QCOMPARE(controller.waveform->width(), width - 54);
        QCOMPARE(controller.editorGutter->height(), stage.height());
        QCOMPARE(controller.waveform->placeholderAlignmentView(), rowOf(controller, controller.waveform));

        // The counter strip is centred on the header, clear of the wordmark.
        // field, its face, the bar-and-beat cell, the captioned cell, the strip
        QWidget *strip = controller.barField->parentWidget()->parentWidget()->parentWidget()->parentWidget();
        // Confirms that the four steps up ended on the strip, a direct child of the header row; an
        // added wrapper widget would fail here first.
        QCOMPARE(strip->parentWidget(), rowOf(controller, controller.barField));
        const QRect stripBox = inContent(controller, strip);
        QCOMPARE(stripBox.top(), header.top() + 10);
        QVERIFY(qAbs(QRectF(stripBox).center().x() - QRectF(header).center().x()) <= 1);
        QVERIFY(stripBox.right() + 1 <= header.right() + 1 - 8);
        // The probe is one point inside the corner expected at 8, 8, so it finds the wordmark
        // without a stored pointer.
        const QWidget *wordmark = rowOf(controller, controller.barField)->childAt(9, 9);
        QVERIFY(wordmark);
        QCOMPARE(wordmark->pos(), QPoint(8, 8));
        QVERIFY(stripBox.left() - header.left() >= wordmark->geometry().right() + 1 + 12);

        // The transport group is centred on the bar; export sits 8 points from its end.
        const QRect play = inContent(controller, controller.playButton);
        const QRect record = inContent(controller, controller.recordButton);
        const QRect click = inContent(controller, controller.metronomeButton);
        // Equal gaps on both sides mean the group is centred; 42 is the button width, so
        // click.left() + 42 is the group's right edge.
        QCOMPARE(record.left() - toolbar.left(), toolbar.right() + 1 - (click.left() + 42));
        QCOMPARE(record.top() - toolbar.top(), 8);
        QVERIFY(play.left() > record.left() && click.left() > play.left());
        QCOMPARE(inContent(controller, controller.exportButton).right() + 1, toolbar.right() + 1 - 8);
    }

    void anchoredRowPlacesTheCentredItem_data()
    {
        QTest::addColumn<double>("lowest");
        QTest::addColumn<double>("highest");
        QTest::addColumn<double>("x");
        QTest::newRow("room to centre") << 190.0 << 600.0 << 300.0;
        QTest::newRow("pushed right by the leading item") << 320.0 << 600.0 << 320.0;
        QTest::newRow("pushed left by the trailing item") << 0.0 << 250.0 << 250.0;
        QTest::newRow("no room: the leading side wins") << 320.0 << 250.0 << 320.0;
    }

    void anchoredRowPlacesTheCentredItem()
    {
        QFETCH(double, lowest);
        QFETCH(double, highest);
        // The centred position is (800 - 200) / 2 = 300, then limited to the range from lowest to
        // highest. When the range is reversed, as with 320 and 250, lowest wins.
        QTEST(AnchoredRowLayout::centredX(800, 200, lowest, highest), "x");
    }

    void toolbarButtonsAreShownAndOnlyTheTransportsAvailable()
    {
        SCORELOOMAppDelegate controller;
        controller.applicationDidFinishLaunching();
        QVERIFY(QTest::qWaitForWindowExposed(controller.window));

        struct Expected {
            ToolButton *button;
            QString toolTip;
            bool toggles;
            bool enabled = false;
        };
        // The start button is found by position: 48 points right of the play button's centre is
        // one button width of 42 plus 6, which lands on its neighbour.
        auto *start = qobject_cast<ToolButton *>(
            controller.window->centralWidget()->childAt(inContent(controller, controller.playButton).center() +
                                                         QPoint(48, 0)));
        QVERIFY(start);
        const QList<Expected> table{
            {controller.recordButton, QStringLiteral("Record — "), true, true},
            {controller.playButton, QStringLiteral("Play — Space"), true, true},
            {start, QStringLiteral("Start — Home"), false, true},
            {controller.metronomeButton, QStringLiteral("Click — M"), true, true},
            {controller.exportButton, QStringLiteral("Export — ⇧⌘E"), false, true},
            {controller.dragMIDIButton, QStringLiteral("Drag the exported MIDI file into a DAW"), false, true},
        };
        for (const Expected &row : table) {
            QVERIFY(row.button);
            QCOMPARE(row.button->toolTip(), row.toolTip);
            QCOMPARE(row.button->isCheckable(), row.toggles);
            QCOMPARE(row.button->size(), QSize(42, 42));
            QVERIFY(row.button->isIconOnly());
            QVERIFY2(row.button->glyph->hasImage(), qPrintable(row.button->glyph->symbolName()));
            QCOMPARE(row.button->isEnabled(), row.enabled);
            if (row.enabled)
                continue; // buttons that act are tested with their commands
            QCOMPARE(row.button->presentedOpacity(), ToolButton::disabledOpacity);
            row.button->click();
            QVERIFY(!row.button->isChecked() && !row.button->activeAppearance);
        }

        // The drag tile: hidden with its badge until an export shows it, then
        // still 8 points from the end of the bar; it offers the drag-out.
        QVERIFY(controller.dragMIDIButton->isHidden());
        QVERIFY(controller.dragMIDIButton->fileBadge());
        QVERIFY(controller.dragMIDIButton->onDrag);
        controller.dragMIDIButton->show();
        // Showing the tile only schedules a new layout, so the events are processed before
        // positions are read.
        QApplication::processEvents();
        QWidget *bar = controller.dragMIDIButton->parentWidget()->parentWidget();
        QCOMPARE(controller.dragMIDIButton->mapTo(bar, QPoint(42, 0)).x(), bar->width() - 8);
        // The tile pushes the export button left by its own 42 points and a gap of 6, so that
        // button now ends 56 points from the bar's end instead of 8.
        QCOMPARE(controller.exportButton->mapTo(bar, QPoint(42, 0)).x(), bar->width() - 8 - 42 - 6);
    }

    void activityRowAndCounters()
    {
        SCORELOOMAppDelegate controller;
        controller.applicationDidFinishLaunching();
        QVERIFY(QTest::qWaitForWindowExposed(controller.window));
        QCOMPARE(controller.cancel->toolTip(), QStringLiteral("Cancel — Esc"));
        QCOMPARE(controller.cancel->text(), QStringLiteral("Cancel"));
        QVERIFY(!controller.cancel->icon().isNull());
        QCOMPARE(controller.cancel->height(), 44);
        QCOMPARE(controller.progress->maximum(), 100);
        QCOMPARE(controller.progress->width(), 260);

        const QList<std::pair<ReplaceOnClickTextField *, int>> widths{
            {controller.barField, 38}, {controller.beatField, 38}, {controller.clock, 118},
            {controller.tempo, 70},    {controller.meter, 58}};
        for (const auto &[field, width] : widths)
            QCOMPARE(field->size(), QSize(width, 29));
        QStringList captions;
        for (const QLabel *label : rowOf(controller, controller.barField)->findChildren<QLabel *>())
            captions.append(label->text());
        for (const char *caption : {"BAR  |  BEAT", "TIME", "BPM", "METER"})
            QVERIFY2(captions.contains(QString::fromUtf8(caption)), caption);
    }

    void editorCallbacksReachTheController()
    {
        SCORELOOMAppDelegate controller;
        controller.applicationDidFinishLaunching();
        AnalysisSnapshot snapshot;
        snapshot.duration = 8;
        snapshot.sampleRate = 44100;
        snapshot.beats = {0.5, 1, 1.5};
        snapshot.peaks = QList<double>(100, 0.3);
        controller.waveform->setSnapshot(snapshot);
        // A marker text that is no time, so that an update of the clock shows whatever format it
        // is written in.
        controller.clock->setText(QStringLiteral("stale"));
        controller.waveform->setPlayhead(3.5);
        QVERIFY(controller.clock->text() != QLatin1String("stale")); // the counters follow the cursor

        controller.pendingNewProjectSetup = true;
        // The callback is run directly, without a drag or a dialog. It must reach the controller,
        // which clears the pending flag.
        controller.waveform->onFile(QUrl::fromLocalFile(QStringLiteral("/tmp/take.wav")));
        QVERIFY(!controller.pendingNewProjectSetup);
    }

    void fadeInRestartsVisibleViews()
    {
        SCORELOOMAppDelegate controller;
        controller.applicationDidFinishLaunching();
        QVERIFY(QTest::qWaitForWindowExposed(controller.window));
        QWidget *waveform = controller.waveform;
        QWidget *pianoRoll = controller.pianoRoll;
        // One view starts hidden and one visible, so the loop below shows that the fade also
        // reveals hidden views and begins at opacity 0 for both.
        pianoRoll->hide();
        SCORELOOMAppDelegate::fadeInTogether({waveform, pianoRoll}, 0.28);
        for (QWidget *view : {waveform, pianoRoll}) {
            QVERIFY(view->isVisible());
            auto *effect = qobject_cast<QGraphicsOpacityEffect *>(view->graphicsEffect());
            QVERIFY(effect);
            QCOMPARE(effect->opacity(), 0.0);
        }
        QTest::qWait(120);
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(waveform->graphicsEffect());
        // About 120 ms of 280 ms have passed, some 43 percent, so the fade is still under way. The
        // wide bounds leave room for timer jitter.
        QVERIFY(effect && effect->opacity() > 0.2 && effect->opacity() < 1); // eased out: quick at first
        // A finished fade has to remove its effects altogether, since a view left with one would
        // still be painted through it.
        QTRY_VERIFY_WITH_TIMEOUT(!waveform->graphicsEffect() && !pianoRoll->graphicsEffect(), 2000);
    }
};

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
