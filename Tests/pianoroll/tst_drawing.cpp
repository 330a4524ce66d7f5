// The roll's layers, read back from grabbed images. The images are saved next
// to the test program for a look by eye.
#include "FakeTimelineAxis.h"
#include "pianoroll/NotePalette.h"
#include "pianoroll/PianoRollView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

// Builds a note from the fields the drawing tests vary. Times are in seconds, so on the fixture's
// axis a start of 2 lands at x = 200. The defaults, full velocity and "prediction", let a test
// name just what matters to it.
MIDINotePreview note(const QString &id, double start, double end, int pitch, int velocity = 127,
                     const QString &status = QStringLiteral("prediction"))
{
    MIDINotePreview n;
    n.id = id;
    n.start = start;
    n.end = end;
    n.pitch = pitch;
    n.velocity = velocity;
    n.annotationStatus = status;
    return n;
}

// A 1000 × 270 roll over 10 s (100 points a second), rows of 9 points with
// pitch 45 at the bottom: the centre of row p lies at widget y 270 - (p - 45) * 9 - 4.5.
struct DrawingFixture {
    FakeTimelineAxis axis;
    // Declared after the axis it points to: members are destroyed in reverse order, so the axis
    // outlives the roll.
    PianoRollView roll;

    // Legend and note names are off so that no text lands on a sampled pixel, and a subdivision of
    // 1 leaves the space between beats free of grid lines. Tests that need one of these set it
    // themselves.
    DrawingFixture()
    {
        roll.resize(1000, 270);
        roll.timeAxis = &axis;
        roll.waveformHooks = &axis;
        roll.setDocument(&axis.document);
        roll.showsKeyboardLegend = false;
        roll.showsNoteNames = false;
        roll.gridSubdivision = 1;
        axis.playhead = -1; // out of view
    }

    // The tests use points directly as pixel indices into this image, which holds at a device
    // pixel ratio of 1.
    QImage grab()
    {
        return roll.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    QImage grabNotesAroundRow60(const QList<MIDINotePreview> &notes)
    {
        roll.setNotes(notes);
        // Set after the notes, so that 60 stands at the grab whatever setNotes does to the centre.
        // The 30 rows in view are then pitches 45 to 74, as rowCentreY assumes.
        roll.pitchCenter = 60;
        return grab();
    }
};

// Pitch 60 gives 270 - 135 - 4.5 = 130.5, cut to 130: the pixel whose middle lies at 130.5. This
// holds only while pitch 45 is the bottom row of a 270-point roll, so tests that scroll elsewhere
// must work out their own y.
int rowCentreY(int pitch)
{
    return int(270 - (pitch - 45) * 9 - 4.5);
}

// The colour expected where `top` is painted at `alpha` on an opaque `bottom`; any alpha held by
// the two colours is ignored. A red of 0.2 at 0.97 on a row of 0.155 gives 0.194 + 0.00465, about
// 0.199.
QColor over(const QColor &top, double alpha, const QColor &bottom)
{
    return QColor::fromRgbF(float(top.redF() * alpha + bottom.redF() * (1 - alpha)),
                            float(top.greenF() * alpha + bottom.greenF() * (1 - alpha)),
                            float(top.blueF() * alpha + bottom.blueF() * (1 - alpha)));
}

// Channels are compared one by one, so a difference of 3 passes in all three at once while a 4 in
// a single one fails. Alpha is not looked at.
bool near(const QColor &actual, const QColor &expected, int tolerance = 3)
{
    return std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance;
}

// The colour of a row with nothing on it. The listed remainders are the black keys of an octave
// starting at C: 58 % 12 = 10 gives the darker 0.075, 60 % 12 = 0 gives 0.155.
QColor rowColour(int pitch)
{
    const int c = pitch % 12;
    const bool black = c == 1 || c == 3 || c == 6 || c == 8 || c == 10;
    return notePalette::white(black ? 0.075 : 0.155);
}

void save(const QImage &image, const QString &name)
{
    image.save(QCoreApplication::applicationDirPath() + QStringLiteral("/") + name);
}

// The image keeps its own pixel ratio of 1, so one pixel is one point on every screen, and a
// painter opened on the result works in the roll's coordinates.
QImage render(PianoRollView &roll)
{
    QImage image(roll.size(), QImage::Format_ARGB32_Premultiplied);
    roll.render(&image);
    return image;
}

// The largest difference of any colour component between two images, the
// roll's hairline border (the outer device pixels) left out.
int largestDifference(const QImage &a, const QImage &b)
{
    // The bounds come from `a` alone, so both images must have the same size. Taking the maximum
    // rather than a mean lets one wrong pixel fail the comparison.
    int largest = 0;
    for (int y = 1; y < a.height() - 1; ++y)
        for (int x = 1; x < a.width() - 1; ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

} // namespace

// Qt Test runs each private slot as a test, apart from the _data ones, which supply rows to the
// slot they are named after. Each test builds its own fixture, so no state carries over. Where the
// exact colour is known it is checked with near(); elsewhere a pixel is compared with a neighbour
// a few points away on the same row.
class TestDrawing : public QObject {
    Q_OBJECT

private slots:
    void noteColours_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("consensus") << "consensus" << notePalette::rgb(0.2, 0.78, 0.44);
        QTest::newRow("left_only") << "left_only" << notePalette::rgb(1.0, 0.56, 0.16);
        QTest::newRow("right_only") << "right_only" << notePalette::rgb(0.58, 0.3, 0.98);
        QTest::newRow("conflict") << "conflict" << notePalette::rgb(0.96, 0.2, 0.24);
        QTest::newRow("edited") << "edited" << notePalette::rgb(0.18, 0.66, 1.0);
        QTest::newRow("prediction") << "prediction" << notePalette::rgb(0.55, 0.25, 0.96);
        QTest::newRow("source_midi") << "source_midi" << notePalette::rgb(0.55, 0.25, 0.96);
        // Statuses match exactly: "Edited" is not "edited" and gets the same colour as a
        // prediction.
        QTest::newRow("case matters") << "Edited" << notePalette::rgb(0.55, 0.25, 0.96);
    }
    void noteColours()
    {
        QFETCH(QString, status);
        QFETCH(QColor, colour);
        DrawingFixture f;
        // The bodies span x 200 to 400 and 500 to 700; sampling at 300 and 600 stays clear of
        // their outlines.
        const QImage image = f.grabNotesAroundRow60({note("a", 2, 4, 60, 127, status), note("b", 5, 7, 60, 1, status)});
        const QColor background = rowColour(60);
        QVERIFY(near(image.pixelColor(300, rowCentreY(60)), over(colour, 0.97, background)));
        // Opacity rises with velocity as 0.42 + 0.55 * velocity / 127: 0.97 at 127, and about
        // 0.424 at 1, so even the quietest note stays visible.
        QVERIFY(near(image.pixelColor(600, rowCentreY(60)), over(colour, 0.42 + 0.55 / 127, background)));
    }

    // Zoomed out, most notes are narrower than a pixel; each still shows as
    // a column in its status colour.
    void sub_pixel_notes_keep_their_colour_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("channel"); // 0 red, 1 green, 2 blue: the one that must stand out
        QTest::newRow("conflict") << "conflict" << 0;
        QTest::newRow("consensus") << "consensus" << 1;
        QTest::newRow("edited") << "edited" << 2;
    }
    void sub_pixel_notes_keep_their_colour()
    {
        QFETCH(QString, status);
        QFETCH(int, channel);
        DrawingFixture f;
        // At 100 points a second these notes cover x 500 to 500.4 and 520 to 520.1, less than half
        // a pixel each.
        const QImage image =
            f.grabNotesAroundRow60({note("a", 5, 5.004, 60, 127, status), note("b", 5.2, 5.201, 60, 127, status)});
        // Pixels 501 and 521 lie past the notes' true ends, so the drawn column has to be wider
        // than the note. The margin of 40 demands a clear hue, not a faint tint of the grey row.
        for (const int x : {501, 521}) {
            const QColor pixel = image.pixelColor(x, rowCentreY(60));
            const int levels[] = {pixel.red(), pixel.green(), pixel.blue()};
            for (int other = 0; other < 3; ++other) {
                if (other != channel)
                    QVERIFY2(levels[channel] > levels[other] + 40, qPrintable(QString::number(x)));
            }
        }
        // Nothing beside the column.
        QVERIFY(near(image.pixelColor(498, rowCentreY(60)), rowColour(60)));
        // With the check at 498, this confines the column to pixels 499 to 503.
        QVERIFY(near(image.pixelColor(504, rowCentreY(60)), rowColour(60)));
    }

    void selected_notes_get_a_white_outline()
    {
        DrawingFixture f;
        f.roll.setNotes({note("a", 2, 4, 60), note("b", 5, 7, 60)});
        f.roll.pitchCenter = 60;
        f.roll.selectedAnnotationIDs = {"a"};
        const QImage image = f.grab();
        // The outline runs along the body's top edge, 0.6 point under the row's top.
        const int top = 270 - (60 - 45 + 1) * 9;
        // Only "a" is selected. Reading "b" at the same height makes the ordinary outline the
        // baseline, so the test fails if both notes are drawn alike.
        QVERIFY(image.pixelColor(300, top).lightness() > image.pixelColor(600, top).lightness() + 40);
    }

    void changed_state_is_repainted_through_the_cache()
    {
        DrawingFixture f;
        f.roll.setNotes({note("a", 2, 4, 60)});
        f.roll.pitchCenter = 60;
        const QImage first = f.grab();
        // Only the status changes; times, pitch and id stay the same, so a cache that compared
        // just the geometry would show the old colour.
        QList<MIDINotePreview> notes = f.roll.notes();
        notes[0].annotationStatus = QStringLiteral("edited");
        f.roll.setNotes(notes);
        const QImage edited = f.grab();
        QVERIFY(first.pixelColor(300, rowCentreY(60)) != edited.pixelColor(300, rowCentreY(60)));
        // A move of the shared axis, which the roll only reads.
        f.axis.geometry.viewStart = 3;
        const QImage panned = f.grab();
        // With the view starting at 3 s, x = 50 is 3.5 s, which was at x = 350 before the move.
        // The next check reads x = 300, now 6 s and past the note's end at 4 s.
        QVERIFY(near(panned.pixelColor(50, rowCentreY(60)), edited.pixelColor(350, rowCentreY(60))));
        QVERIFY(near(panned.pixelColor(300, rowCentreY(60)), rowColour(60)));
    }

    void the_top_pitch_can_be_seen()
    {
        DrawingFixture f;
        f.roll.setNotes({note("top", 2, 4, 127, 127, "edited")});
        f.roll.pitchCenter = 127;
        const QImage image = f.grab();
        save(image, QStringLiteral("pianoroll-top-pitch.png"));
        const QColor expected = over(notePalette::rgb(0.18, 0.66, 1.0), 0.97, rowColour(127));
        // Centring on 127 must not leave empty rows above it: pitch 127 has to be the top row,
        // from y 0 to 9, with its middle at 4. rowCentreY does not apply to this scroll position.
        QVERIFY(near(image.pixelColor(300, 4), expected));
    }

    void without_an_analysis_only_rows_guides_and_caption()
    {
        DrawingFixture f;
        f.axis.analysis = false;
        f.roll.setNotes({note("a", 2, 4, 60)});
        f.roll.pitchCenter = 60;
        const QImage image = f.grab();
        save(image, QStringLiteral("pianoroll-empty.png"));
        // The note set above would cover x = 300, so finding the bare row colour shows that notes
        // are held back without an analysis.
        QVERIFY(near(image.pixelColor(300, rowCentreY(60)), rowColour(60)));
        // A guide at x = 1000 × 4 / 16, brighter than the row beside it.
        QVERIFY(image.pixelColor(250, rowCentreY(58)).lightness()
                > image.pixelColor(240, rowCentreY(58)).lightness());
    }

    void grid_lines_lie_between_beats_and_are_dashed()
    {
        DrawingFixture f;
        f.axis.setBeats({1, 2, 3, 4});
        f.roll.gridSubdivision = 4;
        f.roll.setNotes({note("far", 8, 9, 20)});
        f.roll.pitchCenter = 60;
        const QImage image = f.grab();
        // Grid line at 1.25 s: x = 125. Dashes 2 points on, 2.5 off, from the bottom.
        const QColor dash = image.pixelColor(125, 269);
        // From the bottom, the dash covers y 268 to 270 and the gap 265.5 to 268, so pixel 269 is
        // lit and 266 is not.
        const QColor gap = image.pixelColor(125, 266);
        QVERIFY(dash.lightness() > gap.lightness() + 10);
        QVERIFY(near(gap, image.pixelColor(120, 266)));
        // None past the last beat.
        QVERIFY(near(image.pixelColor(425, 269), image.pixelColor(420, 269)));
        // Beat lines are solid.
        QVERIFY(image.pixelColor(200, 266).lightness() > image.pixelColor(195, 266).lightness() + 10);

        f.roll.gridSubdivision = 1;
        const QImage plain = f.grab();
        QVERIFY(near(plain.pixelColor(125, 269), plain.pixelColor(120, 269)));
    }

    void beat_lines_run_the_full_height()
    {
        DrawingFixture f;
        f.axis.setBeats({1, 2});
        f.roll.setNotes({note("far", 8, 9, 20)});
        const QImage image = f.grab();
        // Rows 1 and 268 sit just inside the roll's top and bottom edges.
        for (const int y : {1, 63, 64, 200, 268})
            QVERIFY2(image.pixelColor(100, y).lightness() > image.pixelColor(95, y).lightness() + 10,
                     qPrintable(QString::number(y)));
    }

    void dragged_beats_glow()
    {
        DrawingFixture f;
        f.axis.setBeats({1, 2});
        // An index into the beats, not a time: 1 is the beat at 2 s, x = 200. The beat at 1 s, x =
        // 100, must stay neutral grey.
        f.axis.draggedBeats = {1};
        f.roll.setNotes({note("far", 8, 9, 20)});
        const QImage image = f.grab();
        const QColor glow = image.pixelColor(202, 100);
        QVERIFY(glow.blue() > glow.green() + 10);
        const QColor plainBeat = image.pixelColor(102, 100);
        QVERIFY(std::abs(plainBeat.blue() - plainBeat.green()) <= 2);
    }

    void trim_mask_covers_time_outside_the_trim()
    {
        DrawingFixture f;
        f.axis.setTrim(1, 9);
        // The note runs from x 20 to 980, past the trim at 100 and 900 on both sides, so pixels 50
        // and 950 show that the mask hides notes completely.
        f.roll.setNotes({note("a", 0.2, 9.8, 60)});
        f.roll.pitchCenter = 60;
        const QImage image = f.grab();
        QVERIFY(near(image.pixelColor(50, rowCentreY(60)), notePalette::white(0.025), 1));
        QVERIFY(near(image.pixelColor(950, rowCentreY(60)), notePalette::white(0.025), 1));
        QVERIFY(!near(image.pixelColor(500, rowCentreY(60)), notePalette::white(0.025), 10));
    }

    void cursors_are_drawn_only_in_view()
    {
        DrawingFixture f;
        f.roll.setNotes({note("far", 8, 9, 20)});
        // Both lines centred on a pixel column.
        f.axis.playhead = 5.005;
        f.axis.pulseOpacity = 1;
        f.axis.playbackPosition = 7.005;
        QImage image = f.grab();
        const QColor cursor = image.pixelColor(500, 100);
        QVERIFY(cursor.red() > 150 && cursor.green() < 100);
        QVERIFY(image.pixelColor(700, 100).lightness() > 200);

        // Past the 10 s in view. The edit cursor and the play cursor go by separate rules: one is
        // out of range, the other has no position.
        f.axis.playhead = 12;
        f.axis.playbackPosition.reset();
        image = f.grab();
        QVERIFY(near(image.pixelColor(500, 100), image.pixelColor(495, 100)));
        QVERIFY(near(image.pixelColor(700, 100), image.pixelColor(695, 100)));
    }

    // The cursors are blitted as prepared strips rather than filled by the
    // painter; they must look as the painter's antialiased fill of the same
    // lines does, within two levels of a colour component (the painter
    // quantises coverage more coarsely).
    void cursors_look_as_the_painter_fills_them_data()
    {
        QTest::addColumn<double>("playhead");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<std::optional<double>>("playback");
        QTest::newRow("on a pixel's centre") << 5.005 << 1.0 << std::optional<double>();
        QTest::newRow("a third into a pixel, faded") << 5.0033 << 0.4 << std::optional<double>();
        QTest::newRow("on a pixel edge") << 5.0 << 0.7 << std::optional<double>();
        QTest::newRow("with the play cursor") << 5.0033 << 1.0 << std::optional<double>(7.0071);
        QTest::newRow("play cursor over the edit cursor") << 5.0033 << 0.5 << std::optional<double>(5.0035);
    }
    void cursors_look_as_the_painter_fills_them()
    {
        QFETCH(double, playhead);
        QFETCH(double, opacity);
        QFETCH(std::optional<double>, playback);
        DrawingFixture f;
        // "under" spans x 490 to 510, so the cursor is compared over a note body as well as over
        // bare rows.
        f.roll.setNotes({note("far", 8, 9, 20), note("under", 4.9, 5.1, 60)});
        f.roll.pitchCenter = 60;
        f.axis.pulseOpacity = opacity;

        // Taken before the playhead is set, while the fixture still keeps it out of view;
        // otherwise the lines painted below would land on cursors already there.
        QImage expected = render(f.roll);
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing);
            const auto line = [&](double t, double width, const QColor &colour) {
                // Fractional edges become partial coverage: a 0.9 wide line at t = 5.0 runs from
                // 499.55 to 500.45 and covers 0.45 of two pixels.
                painter.fillRect(QRectF(t * 100 - width / 2, 0, width, 270), colour);
            };
            // The order matters where lines overlap: white first, the red over it, the play cursor
            // on top. Only the red fades with the pulse.
            line(playhead, 0.7, notePalette::white(0.68, 0.34));
            line(playhead, 0.9, notePalette::editCursorRed(opacity));
            if (playback)
                line(*playback, 1.2, notePalette::white(1));
        }

        f.axis.playhead = playhead;
        f.axis.playbackPosition = playback;
        const QImage actual = render(f.roll);
        const int difference = largestDifference(actual, expected);
        QVERIFY2(difference <= 2, qPrintable(QString::number(difference)));
    }

    void no_cursor_while_transcribing()
    {
        // No notes are set here, and that alone must hide a cursor whose playhead is in view at x
        // = 500. Beat lines are still drawn. It is also why the cursor tests add a note far from
        // the pixels they read.
        DrawingFixture f;
        f.axis.playhead = 5;
        f.axis.setBeats({1, 2});
        const QImage image = f.grab();
        save(image, QStringLiteral("pianoroll-transcribing.png"));
        QVERIFY(near(image.pixelColor(500, 100), image.pixelColor(495, 100)));
        QVERIFY(image.pixelColor(100, 100).lightness() > image.pixelColor(95, 100).lightness() + 10);
    }

    void a_full_scene_for_the_eye()
    {
        DrawingFixture f;
        f.roll.resize(1200, 400);
        f.roll.showsKeyboardLegend = true;
        f.roll.showsNoteNames = true;
        f.roll.annotationMode = true;
        f.roll.gridSubdivision = 4;
        f.roll.pitchRowHeight = 12;
        f.axis.geometry = AxisGeometry{10, 1, 0, 1200};
        QList<double> beats;
        for (int i = 0; i <= 20; ++i)
            beats.append(0.5 * i);
        f.axis.setBeats(beats);
        f.axis.draggedBeats = {9};
        f.axis.setTrim(0.3, 9.4);
        f.axis.playhead = 3.2;
        f.axis.playbackPosition = 6.1;
        const QStringList statuses{"prediction", "edited", "consensus", "left_only", "right_only", "conflict"};
        QList<MIDINotePreview> notes;
        // The steps spread the notes over all cases: 7 and 22 share no factor, so pitches 36 to 57
        // all occur, and each status comes up six times. Starts are 0.26 s apart with lengths of
        // at least 0.4 s, so neighbours overlap in time; the last ends at 10.3 s, beyond the trim.
        for (int i = 0; i < 36; ++i) {
            MIDINotePreview n = note(QString::number(i), 0.2 + i * 0.26, 0.2 + i * 0.26 + 0.4 + (i % 3) * 0.3,
                                     36 + (i * 7) % 22, 20 + (i * 29) % 108, statuses[i % 6]);
            if (i % 5 == 0)
                n.pitchBends = {{0, 0}, {0.5, 0.5}, {1, -0.5}};
            notes.append(n);
        }
        f.roll.setNotes(notes);
        f.roll.selectedAnnotationIDs = {"4", "5"};
        f.roll.marqueeStart = QPointF(700, 60);
        f.roll.marqueeCurrent = QPointF(860, 160);
        const QImage image = f.grab();
        save(image, QStringLiteral("pianoroll-scene.png"));
        // Fails only if nothing could be grabbed; the saved image is what this test is for.
        QVERIFY(!image.isNull());
    }
};

// Supplies main() with the application object that must exist before a widget is built. The moc
// include has to follow the class, since Q_OBJECT is used in a source file rather than a header.
QTEST_MAIN(TestDrawing)
#include "tst_drawing.moc"
