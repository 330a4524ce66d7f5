// A roll (or velocity lane) that has painted one view and is then scrolled, or whose notes are
// then edited, keeps its picture and paints only what changed; what it shows
// must be, pixel for pixel, what a roll that paints the new state from
// nothing shows.
#include "FakeTimelineAxis.h"
#include "pianoroll/PianoRollView.h"
#include "pianoroll/VelocityLaneView.h"

#include <QImage>
#include <QTest>
#include <algorithm>
#include <cmath>

namespace {

constexpr double duration = 60;
constexpr int rollWidth = 640;
constexpr int rollHeight = 200;

// Notes of every kind the drawing knows: short and long (some longer than any
// view here, so that they cross both edges), bent, selected, named.
QList<MIDINotePreview> fixtureNotes()
{
    QList<MIDINotePreview> notes;
    for (int i = 0; i < 400; ++i) {
        // Starts advance by 0.737 s and wrap at 59 s, so the 400 notes sweep the document about
        // five times and overlap. The list is not in time order: note 80 starts at 58.96 s, note
        // 81 at 0.697 s.
        const double start = std::fmod(i * 0.737, duration - 1);
        // Every 23rd note lasts 25 s, the others 0.04 to 1.72 s. At zoom 8 a view spans 60 / 8 =
        // 7.5 s, so a long note can reach past both edges.
        const double length = i % 23 == 0 ? 25.0 : 0.04 + (i % 9) * 0.21;
        QList<PitchBendPoint> bends;
        if (i % 5 == 0)
            bends = {{0, 0}, {0.3, 1.2}, {0.7, -0.8}, {1, 0.2}};
        MIDINotePreview note = MIDINotePreview::make(start, start + length, 52 + i % 20, 20 + i % 100,
                                                     i % 3 ? QStringLiteral("prediction") : QStringLiteral("edited"),
                                                     bends);
        // With the index as id, the tests can select notes by number, and two rolls built
        // separately hold the same notes.
        note.id = QString::number(i);
        notes.append(note);
    }
    return notes;
}

// The view and the lane keep pointers to the axis, and the lane one to the view. Members are
// destroyed in reverse order, so this declaration order lets each pointer's target outlive its
// user.
struct Roll {
    FakeTimelineAxis axis;
    PianoRollView view;
    VelocityLaneView lane;

    Roll(double zoom, double viewStart)
    {
        axis.geometry = AxisGeometry{duration, zoom, viewStart, double(rollWidth)};
        axis.setTrim(1.5, duration - 2);
        QList<double> beats;
        for (int i = 0; i < 240; ++i)
            beats.append(0.05 + i * 0.25);
        axis.setBeats(beats);
        axis.draggedBeats = {7, 40};
        axis.playhead = -1; // no cursor: it is drawn on every frame, not kept
        view.resize(rollWidth, rollHeight);
        view.timeAxis = &axis;
        view.waveformHooks = &axis;
        view.setDocument(&axis.document);
        view.showsKeyboardLegend = false;
        view.setNotes(fixtureNotes());
        view.pitchCenter = 62;
        // Note 5 is bent, 46 is 25 s long and 230 is both, so selection is drawn on each of these
        // shapes.
        view.selectedAnnotationIDs = {QStringLiteral("5"), QStringLiteral("46"), QStringLiteral("230")};
        // This comes after setBeats because the loop counts the beats the document then holds. The
        // map is a copy, so the bar starts take effect only when it is set again.
        BeatMapState map = axis.document.beatMap();
        for (int i = 0; i < map.beats.size(); i += 4)
            map.barStarts.insert(i);
        axis.document.setBeatMap(map);
        lane.resize(rollWidth, 62);
        lane.timeAxis = &axis;
        lane.pianoRoll = &view;
        lane.setDocument(&axis.document);
    }

    // grab() paints the widget without showing it, so each call is also the paint that brings the
    // kept picture up to date.
    QImage picture() { return view.grab().toImage(); }
};

// Empty when the pictures are equal; otherwise how they differ.
QString difference(const QImage &a, const QImage &b)
{
    if (a == b)
        return {};
    // Checked before the loops, which use the size of a to read pixels from b.
    if (a.size() != b.size())
        return QStringLiteral("sizes differ");
    int differing = 0;
    int firstX = -1;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                firstX = firstX < 0 ? x : std::min(firstX, x);
                ++differing;
            }
        }
    }
    return QStringLiteral("%1 pixels differ, the leftmost at x = %2").arg(differing).arg(firstX);
}

enum class Edit { move, lengthen, remove, add, select, deselect, bendAndVelocity, manyAtOnce };

// Works on a plain list and set, not on a view, so that one result can be handed to both the
// edited and the fresh roll.
void apply(Edit edit, QList<MIDINotePreview> &notes, QSet<QString> &selection)
{
    switch (edit) {
    case Edit::move: notes[40].start += 0.31, notes[40].end += 0.31, notes[40].pitch += 2; break;
    case Edit::lengthen: notes[23].end += 1.7; break; // a note that crosses the view
    // Later notes move down one index but keep their ids.
    case Edit::remove: notes.removeAt(15); break;
    case Edit::add: notes.append(MIDINotePreview::make(12.2, 13.9, 61, 110)); break;
    case Edit::select: selection.insert(QStringLiteral("12")); break;
    case Edit::deselect: selection.remove(QStringLiteral("46")); break;
    case Edit::bendAndVelocity:
        notes[10].velocity = 3;
        notes[10].pitchBends = {{0, -1}, {0.5, 1}};
        break;
    case Edit::manyAtOnce:
        // The new velocity differs from the old for every note touched: 20 becomes 107, 119
        // becomes 108, and v = 127 - v or v = 227 - v has no whole solution.
        for (int i = 0; i < notes.size(); i += 4)
            notes[i].velocity = 127 - notes[i].velocity % 100;
        break;
    }
}

} // namespace

// Needed for a test data column of type Edit; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Edit)

class ScrolledLayersTest : public QObject {
    Q_OBJECT

private slots:
    void scrolledPictureIsTheRedrawnOne_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("step"); // seconds a scroll moves, sign included

        // At zoom 2 the view shows 30 s on 640 pixels, so 0.5 s is 10.67 pixels. At zoom 4 a step
        // is 1.58 pixels. At zoom 16 the view shows 3.75 s, so a step of 4.1 s leaves nothing to
        // reuse.
        QTest::newRow("whole seconds, zoom 2") << 2.0 << 0.5;
        QTest::newRow("fractions of a pixel, zoom 4") << 4.0 << 0.0371;
        QTest::newRow("backwards, zoom 8") << 8.0 << -0.113;
        QTest::newRow("names shown, zoom 32") << 32.0 << 0.0173;
        QTest::newRow("more than a view at once, zoom 16") << 16.0 << 4.1;
    }

    void scrolledPictureIsTheRedrawnOne()
    {
        QFETCH(double, zoom);
        QFETCH(double, step);
        double viewStart = step > 0 ? 3.0 : 40.0;
        Roll scrolled(zoom, viewStart);
        // These first paints fill what is kept; without them the first scroll would compare two
        // pictures drawn from nothing.
        scrolled.picture();
        scrolled.lane.grab();
        for (int i = 0; i < 12; ++i) {
            viewStart += step;
            scrolled.axis.geometry.viewStart = viewStart;
            const QImage moved = scrolled.picture();
            const QImage movedLane = scrolled.lane.grab().toImage();
            // The fresh roll gets the same summed viewStart, so rounding in the sum cannot cause a
            // difference. The scrolled one lives through all 12 steps, so an error left by one
            // step can show in a later one.
            Roll fresh(zoom, viewStart);
            const QString differs = difference(moved, fresh.picture());
            QVERIFY2(differs.isEmpty(), qPrintable(QStringLiteral("roll, scroll %1: %2").arg(i + 1).arg(differs)));
            const QString laneDiffers = difference(movedLane, fresh.lane.grab().toImage());
            QVERIFY2(laneDiffers.isEmpty(),
                     qPrintable(QStringLiteral("velocity lane, scroll %1: %2").arg(i + 1).arg(laneDiffers)));
        }
    }

    void editedPictureIsTheRedrawnOne_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<Edit>("edit");
        for (const double zoom : {1.0, 8.0}) {
            const QString at = QStringLiteral(", zoom %1").arg(zoom);
            QTest::newRow(qPrintable("move" + at)) << zoom << Edit::move;
            QTest::newRow(qPrintable("lengthen" + at)) << zoom << Edit::lengthen;
            QTest::newRow(qPrintable("remove" + at)) << zoom << Edit::remove;
            QTest::newRow(qPrintable("add" + at)) << zoom << Edit::add;
            QTest::newRow(qPrintable("select" + at)) << zoom << Edit::select;
            QTest::newRow(qPrintable("deselect" + at)) << zoom << Edit::deselect;
            QTest::newRow(qPrintable("bend and velocity" + at)) << zoom << Edit::bendAndVelocity;
            QTest::newRow(qPrintable("many at once" + at)) << zoom << Edit::manyAtOnce;
        }
    }

    void editedPictureIsTheRedrawnOne()
    {
        QFETCH(double, zoom);
        QFETCH(Edit, edit);
        const double viewStart = 10;
        Roll edited(zoom, viewStart);
        edited.picture();
        QList<MIDINotePreview> notes = edited.view.notes();
        QSet<QString> selection = edited.view.selectedAnnotationIDs;
        apply(edit, notes, selection);
        edited.view.selectedAnnotationIDs = selection;
        edited.view.setNotes(notes);

        // The constructor sets the fixture notes, but nothing is painted before picture() below,
        // so the fresh roll's first paint already sees the edit.
        Roll fresh(zoom, viewStart);
        fresh.view.selectedAnnotationIDs = selection;
        fresh.view.setNotes(notes);
        const QString differs = difference(edited.picture(), fresh.picture());
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }
};

QTEST_MAIN(ScrolledLayersTest)
#include "tst_scrolledlayers.moc"
