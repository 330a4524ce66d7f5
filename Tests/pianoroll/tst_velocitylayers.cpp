// The velocity lane's kept image: after an edit that redraws only the columns
// of the changed notes, it must hold exactly what a full drawing of the new
// scene gives, over a dense lane where stems share columns.
#include "pianoroll/VelocityLaneLayers.h"

#include <QTest>
#include <random>

namespace {

// 400 × 70 points over 40 s, zoomed 2× from 5 s: 600 notes, many of them
// outside the view or the trim, every 10th selected.
VelocityLaneScene denseScene()
{
    VelocityLaneScene scene;
    // The view shows 5 to 25 s at 20 points a second. With about 15 notes a second, stems 2.5
    // points wide often overlap, so redrawing one column involves neighbours that did not change.
    scene.geometry = LaneGeometry(AxisGeometry{40, 2, 5, 400}, 400, 70);
    scene.drawsContent = true;
    scene.gridSubdivision = 4;
    for (int i = 0; i < 80; ++i)
        scene.beats.append(i * 0.5);
    for (int i = 0; i < 80; i += 4)
        scene.barStarts.insert(i);
    scene.trimStart = 6;
    scene.trimEnd = 23;
    // The fixed seed gives the same scene on every run. The distributions may differ between
    // standard libraries, which is why the test first checks that a suitable note exists.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> start(0, 39);
    std::uniform_int_distribution<int> pitch(40, 90);
    std::uniform_int_distribution<int> level(1, 127);
    for (int i = 0; i < 600; ++i) {
        const double s = start(random);
        scene.notes.append(MIDINotePreview::make(s, s + 0.4, pitch(random), level(random),
                                                 i % 7 ? QStringLiteral("prediction") : QStringLiteral("edited")));
        if (i % 10 == 0)
            scene.selectedIDs.insert(scene.notes.last().id);
    }
    return scene;
}

// The index of a note shown in the middle of the view.
qsizetype shownNote(const VelocityLaneScene &scene)
{
    for (qsizetype i = 0; i < scene.notes.size(); ++i) {
        const MIDINotePreview &note = scene.notes[i];
        // 12 to 14 s is x = 140 to 180, well inside both the view and the trim. The first match in
        // list order is taken, not the earliest in time.
        if (note.start > 12 && note.start < 14 && !scene.selectedIDs.contains(note.id))
            return i;
    }
    return -1;
}

void applyEdit(VelocityLaneScene &scene, const QString &edit, int step)
{
    // Needs a scene where shownNote() finds a note, as -1 is no valid index. The note is looked up
    // at each step, so once an edit has moved it out of 12 to 14 s, the next step takes another.
    const qsizetype k = shownNote(scene);
    MIDINotePreview &note = scene.notes[k];
    if (edit == "velocity") {
        // Stays within 1 to 127 and always changes the value: 100 becomes 1 + 140 % 127 = 14 at
        // step 1.
        note.velocity = 1 + (note.velocity + 40 * step) % 127;
    } else if (edit == "time") {
        note.start += 0.3;
        note.end += 0.3;
    } else if (edit == "status") {
        note.annotationStatus = step % 2 ? QStringLiteral("edited") : QStringLiteral("prediction");
    } else if (edit == "select") {
        if (step % 2)
            scene.selectedIDs.insert(note.id);
        else
            scene.selectedIDs.remove(note.id);
    } else if (edit == "out of view") {
        // 31, 32 and 33 s, all past the end of the view at 25 s: the old column has to be cleared
        // and no new one drawn.
        note.start = 30 + step;
        note.end = note.start + 0.4;
    } else if (edit == "across the trim") {
        // About 22.95, 23.00 and 23.05 s, so the three steps land before, on and after the trim
        // end at 23 s.
        note.start = 22.9 + 0.05 * step;
        note.end = note.start + 0.4;
    } else if (edit == "every velocity") {
        for (MIDINotePreview &each : scene.notes)
            each.velocity = 1 + (each.velocity + step) % 127;
    } else if (edit == "beats") {
        // Beat 3 is at 1.5 s, left of the view, yet the test expects every column again: a change
        // in the beats is not narrowed down to columns.
        scene.beats[3] += 0.01 * step;
    } else if (edit == "note added") {
        scene.notes.append(MIDINotePreview::make(13 + step, 13.5 + step, 60, 90, QStringLiteral("prediction")));
    }
}

} // namespace

class TestVelocityLayers : public QObject {
    Q_OBJECT

private slots:
    void an_edit_keeps_the_image_of_a_full_drawing_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<bool>("partial"); // only some columns drawn again
        QTest::newRow("one velocity") << "velocity" << 1.0 << true;
        QTest::newRow("one velocity, ratio 2") << "velocity" << 2.0 << true;
        QTest::newRow("one velocity, ratio 1.5") << "velocity" << 1.5 << true;
        QTest::newRow("moved in time") << "time" << 1.0 << true;
        QTest::newRow("status") << "status" << 1.0 << true;
        QTest::newRow("selection") << "select" << 1.0 << true;
        QTest::newRow("moved out of view") << "out of view" << 1.0 << true;
        QTest::newRow("across the trim end") << "across the trim" << 2.0 << true;
        QTest::newRow("every velocity") << "every velocity" << 1.0 << false;
        QTest::newRow("a beat moved") << "beats" << 1.0 << false;
        QTest::newRow("a note added") << "note added" << 1.0 << false;
    }

    void an_edit_keeps_the_image_of_a_full_drawing()
    {
        QFETCH(QString, edit);
        QFETCH(double, ratio);
        QFETCH(bool, partial);
        const QSize size(400, 70);
        VelocityLaneScene scene = denseScene();
        QVERIFY(shownNote(scene) >= 0);
        VelocityLaneLayers kept;
        // Fills the kept image, so that the first edit has something to reuse.
        kept.image(scene, size, ratio);
        // A few edits in a row, as a drag makes them.
        for (int step = 1; step <= 3; ++step) {
            applyEdit(scene, edit, step);
            const QImage edited = kept.image(scene, size, ratio);
            // Columns are counted in device pixels: 400 points at ratio 1.5 are 600 columns, and a
            // partial redraw must stay below 150.
            const int width = edited.width();
            if (partial)
                QVERIFY2(kept.redrawnColumns() < width / 4, qPrintable(QString::number(kept.redrawnColumns())));
            else
                QCOMPARE(kept.redrawnColumns(), width);
            // A new object has no earlier image and draws everything. The kept one carries over
            // all three steps, so a column missed in one step can show in a later one.
            VelocityLaneLayers fresh;
            QCOMPARE(edited, fresh.image(scene, size, ratio));
        }
    }

    void a_scroll_by_whole_pixels_moves_the_image_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("pixels"); // device pixels the view moves right; negative: left
        QTest::newRow("right") << 1.0 << 9;
        QTest::newRow("left, ratio 2") << 2.0 << -13;
        // Stands for a scroll of 0.37 pixel. Stems then fall differently on the pixel grid, so
        // shifted columns could not match a full drawing.
        QTest::newRow("not a whole pixel: drawn again") << 1.0 << 0;
    }
    void a_scroll_by_whole_pixels_moves_the_image()
    {
        QFETCH(double, ratio);
        QFETCH(int, pixels);
        const QSize size(1200, 70); // wide enough for the edge bands to leave most columns kept
        VelocityLaneScene scene = denseScene();
        scene.geometry = LaneGeometry(AxisGeometry{40, 2, 5, 1200}, 1200, 70);
        VelocityLaneLayers kept;
        const int width = kept.image(scene, size, ratio).width();
        for (int step = 1; step <= 3; ++step) {
            // The time one device pixel covers: 20 s / 1200 at ratio 1, 20 s / 2400 at ratio 2.
            // The repeated sums carry small rounding errors, so a whole-pixel scroll has to be
            // recognised with some tolerance.
            const double seconds = scene.geometry.axis.span() / width;
            scene.geometry.axis.viewStart += pixels != 0 ? pixels * seconds : 0.37 * seconds;
            const QImage scrolled = kept.image(scene, size, ratio);
            if (pixels != 0)
                QVERIFY2(kept.redrawnColumns() < width / 2, qPrintable(QString::number(kept.redrawnColumns())));
            else
                QCOMPARE(kept.redrawnColumns(), width);
            VelocityLaneLayers fresh;
            QCOMPARE(scrolled, fresh.image(scene, size, ratio));
        }
    }

    void an_unchanged_scene_draws_nothing()
    {
        const VelocityLaneScene scene = denseScene();
        VelocityLaneLayers kept;
        kept.image(scene, QSize(400, 70), 1);
        // The count belongs to the latest image() call and is not a running total, hence 400 and
        // then 0.
        QCOMPARE(kept.redrawnColumns(), 400);
        kept.image(scene, QSize(400, 70), 1);
        QCOMPARE(kept.redrawnColumns(), 0);
        // The scene still has its 400-point geometry; the new size alone must discard the kept
        // image.
        kept.image(scene, QSize(300, 70), 1); // resized
        QCOMPARE(kept.redrawnColumns(), 300);
    }
};

QTEST_MAIN(TestVelocityLayers)
#include "tst_velocitylayers.moc"
