// The roll's redraw timer asks for a repaint only when the pulsing edit
// cursor would look different from what was painted.
#include "FakeTimelineAxis.h"
#include "pianoroll/PianoRollView.h"

#include <QEvent>
#include <QTest>

namespace {

class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

class IdleTickTest : public QObject {
    Q_OBJECT

private slots:
    void repaintsOnlyWhenTheCursorChanges()
    {
        FakeTimelineAxis axis;
        axis.playhead = 5;
        axis.pulseOpacity = 0.5;
        PianoRollView roll;
        roll.resize(400, 200);
        roll.timeAxis = &axis;
        roll.waveformHooks = &axis;
        roll.setDocument(&axis.document);
        roll.setNotes({MIDINotePreview::make(4, 6, 60, 90)});
        PaintCounter counter;
        roll.installEventFilter(&counter);
        roll.show();
        QVERIFY(QTest::qWaitForWindowExposed(&roll));
        QTRY_VERIFY(counter.paints > 0);

        // Seven ticks with the cursor as painted: nothing to paint.
        QTest::qWait(50);
        counter.paints = 0;
        QTest::qWait(300);
        QCOMPARE(counter.paints, 0);

        axis.pulseOpacity = 0.9;
        QTRY_VERIFY(counter.paints > 0);
        counter.paints = 0;
        axis.playhead = 7;
        QTRY_VERIFY(counter.paints > 0);
    }
};

QTEST_MAIN(IdleTickTest)
#include "tst_idletick.moc"
