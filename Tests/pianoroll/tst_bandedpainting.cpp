// Many notes are painted in bands on several threads at once; the roll's still
// layers must then be, pixel for pixel, the picture painted in one band:
// bands of odd heights, at fractional pixel ratios, with notes, bends reaching
// into other bands, names, the selection and the keyboard legend.
#include "pianoroll/BandedPainting.h"
#include "pianoroll/PianoRollDrawing.h"
#include "pianoroll/PianoRollScene.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace {

constexpr double duration = 60;

// Built from plain arithmetic on the index, without random numbers, so a failing pixel can be
// found again on the next run.
PianoRollScene fixtureScene(double zoom, bool legend)
{
    PianoRollScene scene;
    scene.geometry = PianoRollGeometry(AxisGeometry{duration, zoom, 3.1, 500}, 500, 230, 63.4, 9);
    scene.hasAnalysis = true;
    for (int i = 0; i < 3000; ++i) {
        // The starts wrap at 59, so 3000 steps of 0.1737 cross the roll nearly nine times and the
        // notes overlap heavily.
        const double start = std::fmod(i * 0.1737, duration - 1);
        // One note in 23 lasts 25 s and can reach into view from a start far to the left; the
        // others last between 0.04 and 1.72 s.
        const double length = i % 23 == 0 ? 25.0 : 0.04 + (i % 9) * 0.21;
        QList<PitchBendPoint> bends;
        if (i % 5 == 0)
            bends = {{0, 0}, {0.3, 2.6}, {0.7, -1.8}, {1, 0.2}}; // reaching rows away from the note's own
        MIDINotePreview note = MIDINotePreview::make(start, start + length, 50 + i % 27, 20 + i % 100,
                                                     i % 3 ? QStringLiteral("prediction") : QStringLiteral("edited"),
                                                     bends);
        note.id = QString::number(i);
        scene.orderedNotes.append(note);
    }
    // The order must be settled before the running maximum below is built, since its entries match
    // the notes by index.
    std::sort(scene.orderedNotes.begin(), scene.orderedNotes.end(),
              [](const MIDINotePreview &a, const MIDINotePreview &b) {
                  return a.start != b.start ? a.start < b.start : a.pitch < b.pitch;
              });
    // Entry i is the latest end among notes 0 to i: ends of 4, 2 and 7 give 4, 4 and 7. The
    // assignment inside append updates the maximum and stores it in one step.
    double furthest = -std::numeric_limits<double>::infinity();
    for (const MIDINotePreview &note : scene.orderedNotes)
        scene.prefixMaxEnds.append(furthest = std::max(furthest, note.end));
    // The ids are the loop indices from before sorting. Note 5 has bends, note 46 is a 25 s one,
    // and note 230 is both.
    scene.selectedIDs = {QStringLiteral("5"), QStringLiteral("46"), QStringLiteral("230")};
    scene.marqueeStart = QPointF(120.5, 40.25);
    scene.marqueeCurrent = QPointF(260.75, 170.5);
    scene.showsKeyboardLegend = legend;
    for (int i = 0; i < 240; ++i)
        scene.beats.append(0.05 + i * 0.25);
    // Indices into the beats just added: 7 is the beat at 1.8 and 40 the one at 10.05.
    scene.draggedBeatIndices = {7, 40};
    scene.trimStart = 1.5;
    scene.trimEnd = duration - 2;
    return scene;
}

QImage painted(const PianoRollScene &scene, double ratio, int bands)
{
    // The scene is 500 by 230 in painter coordinates. Rounding up leaves room for a partly covered
    // last row: at ratio 1.25 the image is 625 by 288.
    QImage image(int(std::ceil(500 * ratio)), int(std::ceil(230 * ratio)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::red); // every pixel is painted over
    // The limit is not tied to this image or painter, so it is put back to 0 below, or it would
    // carry over into the next picture.
    bandedPainting::setMostBands(bands);
    QPainter painter(&image);
    pianoRollDrawing::drawStaticLayers(painter, scene);
    painter.end();
    bandedPainting::setMostBands(0);
    return image;
}

// Empty when the pictures are equal; otherwise where they differ.
QString difference(const QImage &a, const QImage &b)
{
    // The loops follow the size of a, so b must be as large; two pictures painted at one ratio
    // are.
    int differing = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                // The old count is tested, so the first difference in reading order is kept while
                // the counting goes on.
                if (differing++ == 0)
                    first = QPoint(x, y);
            }
        }
    }
    if (differing == 0)
        return {};
    return QStringLiteral("%1 pixels differ, the first at (%2, %3): %4 against %5")
        .arg(differing)
        .arg(first.x())
        .arg(first.y())
        .arg(a.pixel(first), 8, 16)
        .arg(b.pixel(first), 8, 16);
}

} // namespace

// The picture painted with a limit of one band serves as the expected one, so no stored images are
// needed.
class BandedPaintingTest : public QObject {
    Q_OBJECT

private slots:
    void bandsPaintTheWholePicture_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("bands");
        QTest::addColumn<bool>("legend");
        QTest::newRow("zoomed out, three bands") << 1.0 << 1.0 << 3 << false;
        QTest::newRow("names shown, seven bands") << 24.0 << 1.0 << 7 << false;
        QTest::newRow("pixel ratio 2") << 8.0 << 2.0 << 5 << false;
        QTest::newRow("pixel ratio 1.25") << 8.0 << 1.25 << 4 << false;
        QTest::newRow("pixel ratio 1.5, names") << 24.0 << 1.5 << 6 << false;
        QTest::newRow("keyboard legend") << 4.0 << 1.0 << 4 << true;
        // 230 rows hold just four bands of 48 rows, the least height littleWorkIsPaintedInOneBand
        // expects, so a limit of 200 cannot be used up.
        QTest::newRow("more bands than rows are worth") << 4.0 << 1.0 << 200 << false;
    }

    void bandsPaintTheWholePicture()
    {
        QFETCH(double, zoom);
        QFETCH(double, ratio);
        QFETCH(int, bands);
        QFETCH(bool, legend);
        const PianoRollScene scene = fixtureScene(zoom, legend);
        const QImage whole = painted(scene, ratio, 1);
        const QImage banded = painted(scene, ratio, bands);
        const QString differs = difference(banded, whole);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        // Two pictures left untouched would be equal too. The images start out red, so a corner of
        // another colour shows that painting took place.
        QVERIFY(whole.pixel(0, 0) != QColor(Qt::red).rgba());
    }

    // A band whose first row the painter's scale (the pixel ratio as the
    // painter rounds it) does not map back exactly would be shifted by part
    // of a pixel.
    void bandsBeginOnWholePixels()
    {
        const PianoRollScene scene = fixtureScene(8, false);
        for (const double ratio : {1.1, 1.75, 3.0}) {
            const QString differs = difference(painted(scene, ratio, 9), painted(scene, ratio, 1));
            // These ratios are not data rows, so the message has to say which one failed.
            QVERIFY2(differs.isEmpty(), qPrintable(QStringLiteral("ratio %1: %2").arg(ratio).arg(differs)));
        }
    }

    void littleWorkIsPaintedInOneBand()
    {
        QImage image(500, 230, QImage::Format_ARGB32_Premultiplied);
        bandedPainting::setMostBands(8);
        // 230 / 48 gives four whole bands, below the limit of 8. In the next line the amount of
        // work, 40, is what keeps it to one.
        QCOMPARE(bandedPainting::bandCount(image, 3000), 4); // no band under 48 rows
        QCOMPARE(bandedPainting::bandCount(image, 40), 1);
        std::atomic<int> inside{0};
        std::atomic<int> rows{0};
        // The numbers are the top rows of the bands; a band ends where the next begins and the
        // last at the image's height, so the heights 57, 58, 57 and 58 add up to 230. The callback
        // may run on several threads at once, hence the atomics.
        bandedPainting::paint(image, {0, 57, 115, 172}, [&](QPainter &, int top, int bottom) {
            inside = std::max(inside.load(), bandedPainting::bandCount(image, 3000));
            rows += bottom - top;
        });
        QCOMPARE(inside.load(), 1); // a band is not split again
        QCOMPARE(rows.load(), 230);
        bandedPainting::setMostBands(0);
    }

    void bandsShareOutTheWork_data()
    {
        QTest::addColumn<std::vector<double>>("rowWork");
        QTest::addColumn<int>("bands");
        QTest::addColumn<std::vector<int>>("tops");
        QTest::newRow("even") << std::vector<double>(8, 1.0) << 4 << std::vector<int>{0, 2, 4, 6};
        // The work adds up to 20, and half of it is done after rows 3 and 4, so the second band
        // begins at row 5.
        QTest::newRow("crowded middle") << std::vector<double>{0, 0, 0, 5, 5, 5, 5, 0, 0} << 2
                                        << std::vector<int>{0, 5};
        // Row 2 passes both the first and the second third of the work at once. A row can't be
        // divided, so two bands come out instead of three.
        QTest::newRow("one busy row") << std::vector<double>{0, 0, 9, 0, 0} << 3 << std::vector<int>{0, 3};
        // Without work there is nothing to share, and one band from row 0 takes all the rows.
        QTest::newRow("nothing to do") << std::vector<double>(5, 0.0) << 3 << std::vector<int>{0};
    }

    void bandsShareOutTheWork()
    {
        QFETCH(std::vector<double>, rowWork);
        QFETCH(int, bands);
        QFETCH(std::vector<int>, tops);
        QCOMPARE(bandedPainting::evenWorkTops(rowWork, bands), tops);
    }
};

// Drawing note names needs fonts, and those need a GUI application, so the guiless main would not
// do here.
QTEST_MAIN(BandedPaintingTest)
#include "tst_bandedpainting.moc"
