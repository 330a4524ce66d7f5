/*
 * Draws a WaveformView into images under a hand-set clock and checks the pixels, then checks the
 * raster and blend helpers on small images of their own. A test builds a Stage, changes its view
 * through setters and grabs a picture; time passes only where the test adds to the clock, so two
 * stages given the same steps can be compared exactly. The drawing tests probe chosen pixels or
 * compare whole pictures with those of a second view or of a QPainter reference. The helper tests
 * run the combined operation and its simple step-by-step form on equal input and compare the
 * results. Most colour checks count y from the bottom edge, while direct image access counts it
 * from the top.
 */
#include "SyntheticAnalysis.h"
#include "waveform/ColumnRaster.h"
#include "waveform/PixelBlend.h"
#include "waveform/WaveformView.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <cmath>

namespace {

// With a 20 s analysis this width gives the 40 points a second that the probed columns rely on;
// changing it moves the expected positions.
constexpr int W = 800;
constexpr int H = 300;

// 20 s over 800 points: 40 points a second, so t = (k + 0.5) / 40 puts a line
// at the centre of pixel column k.
double centreOfColumn(int k)
{
    // Column 300 gives 7.5125 s, which lies at x = 300.5, so a narrow line there falls evenly
    // about one pixel column instead of being split between two.
    return (k + 0.5) / 40.0;
}

AnalysisSnapshot flatAnalysis(QList<double> beats = {})
{
    AnalysisSnapshot s;
    s.duration = 20;
    // Equal peaks give the waveform no features along x, so a difference between columns comes
    // from the beats, trim or cursors under test.
    s.peaks = QList<double>(2001, 0.5);
    s.beats = std::move(beats);
    return s;
}

// Pixel (x, y) with y counted up from the bottom edge, as the view lays out.
QColor at(const QImage &image, int x, int upwardY)
{
    return image.pixelColor(x, image.height() - 1 - upwardY);
}

// Compares red, green and blue only and ignores alpha. The tolerance takes up the rounding of
// several blends on top of each other.
bool near(const QColor &c, int r, int g, int b, int tolerance = 3)
{
    return std::abs(c.red() - r) <= tolerance && std::abs(c.green() - g) <= tolerance
           && std::abs(c.blue() - b) <= tolerance;
}

// A macro, because QVERIFY2 has to return from the calling test slot when it fails. The color
// argument appears four times in the expansion, so it must give the same value each time;
// at(stage.grab(), ...) does, as the clock stands still in between.
#define QVERIFY_COLOR(color, r, g, b)                                                                                  \
    QVERIFY2(near(color, r, g, b), qPrintable(QStringLiteral("got %1, %2, %3 for %4, %5, %6")                         \
                                                  .arg((color).red())                                                  \
                                                  .arg((color).green())                                                \
                                                  .arg((color).blue())                                                 \
                                                  .arg(r)                                                              \
                                                  .arg(g)                                                              \
                                                  .arg(b)))

// Holds the view together with the clock it reads, in seconds. The clock lambda captures this, so
// a Stage has to stay where it was built. now is declared before view and is therefore destroyed
// after it, which keeps the captured value alive as long as the view.
struct Stage {
    double now = 1000;
    WaveformView view;

    Stage()
    {
        view.setClock([this] { return now; });
        view.resize(W, H);
    }
    // Draws the widget without showing it. The probed positions take one image pixel per point, as
    // QWidget::grab makes a larger pixmap at a higher device pixel ratio.
    QImage grab() { return view.grab().toImage(); }
};

// The edits whose redraw goes through the kept layer images.
enum class Edit { moveBeat, dropBeat, select, moveTrim, gain, zoomAndScroll, hideTempo, hideBeats, resize, cursorOnly };

// The common starting state for the edits below. The analysis must supply at least 42 beats, since
// apply() moves beat 30 and removes beat 41.
void setUpRealistic(WaveformView &view)
{
    view.setSnapshot(syntheticAnalysis(60, 200, 120));
    view.setTrimStart(3);
    view.setTrimEnd(52);
    view.setPlayhead(20);
}

// Makes one edit through the view's setters. Each case must change the picture made by
// setUpRealistic, because keptLayersFollowEveryEdit also checks that the image differs afterwards.
void apply(WaveformView &view, Edit edit)
{
    // A local copy: changing it does nothing to the view until it is handed back with setBeats.
    QList<double> beats = view.beats();
    switch (edit) {
    case Edit::moveBeat:
        beats[30] += 0.1;
        view.setBeats(beats);
        break;
    case Edit::dropBeat:
        beats.removeAt(41);
        view.setBeats(beats);
        break;
    case Edit::select:
        view.setSelectedBeatIndices({12, 13});
        break;
    case Edit::moveTrim:
        view.setTrimStart(9);
        view.setTrimEnd(30);
        break;
    case Edit::gain:
        view.setVerticalGain(2.5);
        break;
    case Edit::zoomAndScroll:
        // Zoom comes first because setZoom places the view start itself, around the playhead; a
        // view start set before it would be overwritten.
        view.setZoom(6);
        view.setViewStart(14);
        break;
    case Edit::hideTempo:
        view.setShowsTempo(false);
        break;
    case Edit::hideBeats:
        view.setShowsBeats(false);
        break;
    case Edit::resize:
        // Both dimensions change, to 670 by 340, so images kept for the old size fit in neither
        // direction.
        view.resize(W - 130, H + 40);
        break;
    case Edit::cursorOnly:
        view.setPlayhead(33);
        break;
    }
}

// Each channel of a and b within `tolerance`.
bool sameWithin(QRgb a, QRgb b, int tolerance)
{
    // Unlike near(), this compares alpha as well.
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

} // namespace

// Lets Edit travel through the test data table as a QVariant. It specialises a Qt template, so it
// stands outside the unnamed namespace, and it must come before the first addColumn<Edit>.
Q_DECLARE_METATYPE(Edit)

class DrawingTest : public QObject {
    Q_OBJECT

private slots:
    void beatLinesSitWhereTheAxisPutsThem()
    {
        Stage stage;
        stage.view.setSnapshot(flatAnalysis({centreOfColumn(300), centreOfColumn(500)}));
        // The set holds beat indices, not times: beat 0, at column 300, becomes a bar start and
        // beat 1 stays an ordinary beat.
        stage.view.setBarStarts({0});
        // Puts the edit cursor at column 700, away from the probed columns, where its red would
        // spoil the expected colours.
        stage.view.setPlayhead(centreOfColumn(700));
        const QImage image = stage.grab();
        // Above the waveform: a bar line covers its column wholly at alpha 0.78...
        QVERIFY_COLOR(at(image, 300, 280), 199, 145, 36);
        QVERIFY_COLOR(at(image, 298, 280), 0, 0, 0);
        // ...an ordinary beat line three quarters of its column at white 0.75, alpha 0.24.
        QVERIFY_COLOR(at(image, 500, 280), 34, 34, 34);
        // The 34 above is 255 * 0.75 (white) * 0.24 (alpha) * 0.75 (coverage) = 34.4.
        QVERIFY_COLOR(at(image, 502, 280), 0, 0, 0);
        // The lines stop at the ruler, whose strip is white 0.09.
        QVERIFY_COLOR(at(image, 300, 18), 23, 23, 23);
        // The bar flag (y 23 to 30) spans x - 4 ... x + 4.
        QVERIFY_COLOR(at(image, 297, 26), 242, 184, 60);
        QVERIFY_COLOR(at(image, 305, 26), 0, 0, 0);
    }

    void zoomMovesTheLinesWithTheAxis()
    {
        Stage stage;
        // With the view starting at 7.5 s after the zoom, this beat lies at (2.5 + 0.5 / 160) *
        // 160 = 400.5, the centre of column 400.
        stage.view.setSnapshot(flatAnalysis({10.0 + 0.5 / 160}));
        // Set before the zoom, which centres the visible span on the playhead.
        stage.view.setPlayhead(10);
        stage.view.setZoom(4); // span 5 s: 160 points a second, 10 s at the middle
        const QImage image = stage.grab();
        QVERIFY(at(image, 400, 280).red() > 50); // the beat line, under the edit cursor's neighbour
        QVERIFY_COLOR(at(image, 403, 280), 0, 0, 0);
    }

    void trimMaskShadesOutsideTheKeptRange()
    {
        Stage stage;
        stage.view.setSnapshot(flatAnalysis());
        stage.view.setTrimStart(5); // x = 200
        stage.view.setTrimEnd(15);  // x = 600
        stage.view.setPlayhead(10);
        const QImage image = stage.grab();
        QVERIFY_COLOR(at(image, 100, 280), 5, 5, 5);   // shaded, over the black
        // Row 159 runs through the waveform, as the check at column 300 shows; getting the plain
        // shade colour here means that the mask is drawn over the waveform and hides it.
        QVERIFY_COLOR(at(image, 100, 159), 5, 5, 5);   // and over the waveform
        QVERIFY_COLOR(at(image, 700, 159), 5, 5, 5);
        QVERIFY(at(image, 300, 159).blue() > 50);      // the kept waveform
        QVERIFY_COLOR(at(image, 100, 26), 0, 0, 0);    // the shade starts at y 30
        QVERIFY_COLOR(at(image, 199, 280), 209, 209, 209); // the start line, 2 wide, white 0.82
        QVERIFY_COLOR(at(image, 202, 280), 0, 0, 0);
        QVERIFY_COLOR(at(image, 203, H - 3), 255, 255, 255); // the start flag hangs right of the line
        QVERIFY_COLOR(at(image, 197, H - 3), 5, 5, 5);
    }

    void editCursorPulsesAndPlaybackLineIsWhite()
    {
        Stage stage;
        stage.view.setSnapshot(flatAnalysis());
        stage.view.setPlayhead(centreOfColumn(100));
        // Setting the playhead starts the pulse at the current clock value, so a grab at the same
        // instant sees it at full strength.
        QVERIFY_COLOR(at(stage.grab(), 100, 280), 255, 59, 41); // full red right after the move

        // Half of the 1.55 s fade leaves 0.5 of the pulse, and 0.5^1.35 is about 0.392. Over a
        // grey of about 59 the red component becomes 255 * 0.392 + 59 * 0.608, about 136; green
        // comes to 59 and blue to 52.
        stage.now += 1.55 / 2; // the pulse has faded to 0.5^1.35 over white 0.68 at 0.34
        const double alpha = std::pow(0.5, 1.35);
        const double grey = 0.68 * 0.34 * 255;
        QVERIFY_COLOR(at(stage.grab(), 100, 280), int(std::lround(255 * alpha + grey * (1 - alpha))),
                      int(std::lround(59 * alpha + grey * (1 - alpha))),
                      int(std::lround(41 * alpha + grey * (1 - alpha))));

        stage.view.setPlaybackPosition(centreOfColumn(400));
        const QImage playing = stage.grab();
        QVERIFY_COLOR(at(playing, 400, 280), 255, 255, 255);
        QVERIFY_COLOR(at(playing, 403, 280), 0, 0, 0);
    }

    // The cursors are blitted as rastered columns rather than stroked by the
    // painter; they must look as the painter's antialiased stroke of the same
    // lines does, within two levels of a colour component.
    void cursorsLookAsThePainterStrokesThem_data()
    {
        // column is the edit cursor's x in points, fade the seconds since it was last moved, and
        // playing adds the play cursor.
        QTest::addColumn<double>("column");
        QTest::addColumn<double>("fade");
        QTest::addColumn<bool>("playing");
        QTest::newRow("on a pixel's centre") << 100.5 << 0.0 << false;
        QTest::newRow("a third into a pixel, faded") << 100.33 << 0.6 << false;
        QTest::newRow("on a pixel edge") << 100.0 << 1.2 << false;
        QTest::newRow("with the play cursor") << 100.33 << 0.0 << true;
        QTest::newRow("play cursor over the edit cursor") << 100.33 << 0.3 << true;
    }
    void cursorsLookAsThePainterStrokesThem()
    {
        QFETCH(double, column);
        QFETCH(double, fade);
        QFETCH(bool, playing);
        // Renders into an image of exactly one pixel per point, whatever the ratio of the screen,
        // so the QPainter reference can use the view's coordinates directly.
        const auto render = [](WaveformView &view) {
            QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
            view.render(&image);
            return image;
        };
        // The row name chooses the distance: a name starting with "play cursor over" puts the play
        // cursor 0.4 points beside the edit cursor so that the two overlap, otherwise it is 300.4
        // points away. Renaming that row would change what it tests.
        const double playX = QByteArray(QTest::currentDataTag()).startsWith("play cursor over") ? column + 0.4
                                                                                              : column + 300.4;

        Stage stage;
        setUpRealistic(stage.view);
        // The reference is the same view with its own cursor parked at 700.5. The compared band
        // starts at 92 and ends before 412, so the only cursor strokes inside it are those painted
        // below.
        stage.view.setPlayhead(stage.view.axisGeometry().timeForX(700.5)); // out of the compared band
        stage.now += fade;
        QImage expected = render(stage.view);
        {
            // Asked of the view at the same age of the pulse as in the picture under test, so this
            // test compares the stroke and leaves the fade curve to the pulse test.
            const double opacity = stage.view.editCursorPulseOpacity();
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing);
            const auto line = [&](double x, double width, const QColor &colour) {
                // Flat caps end the stroke exactly at its end points; a square cap would reach
                // into the ruler strip, which takes the lowest 22 points.
                painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
                painter.drawLine(QPointF(x, H - 22), QPointF(x, 0));
            };
            // The order matters with translucent colours: the grey base first, the pulsing red
            // over it, and the white play cursor last.
            line(column, 1, QColor::fromRgbF(0.68f, 0.68f, 0.68f, 0.34f));
            line(column, 1, QColor::fromRgbF(1, 0.23f, 0.16f, float(opacity)));
            if (playing)
                line(playX, 1.5, Qt::white);
        }

        // Turning the clock back makes setPlayhead restart the pulse at the original time. Adding
        // fade again brings both the clock and the age of the pulse to the values the reference
        // was made with.
        stage.now -= fade;
        stage.view.setPlayhead(stage.view.axisGeometry().timeForX(column));
        stage.now += fade;
        if (playing)
            stage.view.setPlaybackPosition(stage.view.axisGeometry().timeForX(playX));
        const QImage actual = render(stage.view);
        // The band holding both cursors, below the view's one-point border.
        const QRect band(int(column) - 8, 1, 320, H - 2);
        const QImage a = actual.copy(band), b = expected.copy(band);
        int largest = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                // Keeps the largest difference over the whole band, so a failure reports how far
                // off the stroke is.
                largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q))});
            }
        QVERIFY2(largest <= 2, qPrintable(QString::number(largest)));
    }

    void scrollbarThumb()
    {
        Stage stage;
        stage.view.setSnapshot(flatAnalysis());
        const QImage whole = stage.grab();
        // At zoom 1 the thumb (0.48, 0.25, 0.78, 0.78) fills the track to W - 34.
        QVERIFY(at(whole, 10, 7).blue() > 140);
        // The last 34 points belong to the zoom buttons. The thumb's blue over black is 0.78 *
        // 0.78 * 255, about 155, hence the threshold of 140.
        QVERIFY(at(whole, W - 40, 7).blue() > 140);
        stage.view.setZoom(80);
        const QImage zoomed = stage.grab();
        // Never narrower than 26 points: at zoom 80 the track would give 9.6.
        int thumb = 0;
        for (int x = 0; x < W - 34; ++x)
            thumb += at(zoomed, x, 7).blue() > 140 ? 1 : 0;
        // 766 / 80 is 9.6, so the minimum of 26 applies; the range allows for end pixels that are
        // only partly covered and miss the threshold.
        QVERIFY2(thumb >= 24 && thumb <= 27, qPrintable(QString::number(thumb)));
    }

    void displaysThatReplaceTheEditor()
    {
        Stage empty;
        const QImage prompt = empty.grab();
        // Two points are tried because the exact centre may fall into a gap of the prompt's
        // drawing.
        QVERIFY(at(prompt, W / 2, H / 2).blue() > 0 || at(prompt, W / 2 - 30, H / 2).blue() > 0);

        // A snapshot without peaks, or of no length, shows the prompt.
        Stage noPeaks;
        AnalysisSnapshot bare = flatAnalysis();
        bare.peaks.clear();
        noPeaks.view.setSnapshot(bare);
        QCOMPARE(noPeaks.grab(), prompt);
        Stage noLength;
        AnalysisSnapshot instant = flatAnalysis();
        instant.duration = 0;
        noLength.view.setSnapshot(instant);
        QCOMPARE(noLength.grab(), prompt);

        // The analysis overlay hides a loaded waveform; a recording hides both.
        Stage analysing;
        // Both analysing stages start at clock 1000 and are grabbed there, so animated parts are
        // in the same phase and the images can be compared exactly.
        analysing.view.setAnalyzing(true);
        Stage loadedAndAnalysing;
        loadedAndAnalysing.view.setSnapshot(flatAnalysis());
        loadedAndAnalysing.view.setAnalyzing(true);
        QCOMPARE(loadedAndAnalysing.grab(), analysing.grab());
        Stage recording;
        recording.view.beginLiveRecording();
        // Analysing is still switched on here, so equality also shows that a recording takes
        // precedence over the analysis overlay.
        loadedAndAnalysing.view.beginLiveRecording();
        QCOMPARE(loadedAndAnalysing.grab(), recording.grab());
    }

    void analysisPercentage()
    {
        // Each call builds a new Stage, so all pictures have the same age and differ by the
        // progress value alone.
        auto overlay = [](double progress) {
            Stage stage;
            stage.view.setAnalyzing(true);
            stage.view.setAnalysisProgress(progress);
            stage.now += 1; // fully revealed
            return stage.grab();
        };
        // 99.6 has to round up to 100, where cutting off the fraction would show 99. Below, -5 is
        // held at 0.
        QCOMPARE(overlay(99.6), overlay(100));
        QCOMPARE(overlay(-5), overlay(0));
        // Guards the two equalities above, which would also hold if the percentage were not drawn
        // at all.
        QVERIFY(overlay(42) != overlay(43));
    }

    void messageRevealRestartsOnlyForNewText()
    {
        Stage stage;
        stage.view.setAnalyzing(true);
        stage.now += 1;
        const QImage revealed = stage.grab();
        // Sets the text the view already has; one second into the reveal, a restart would hide it
        // again and change the picture.
        stage.view.setAnalysisMessage(stage.view.analysisMessage());
        QCOMPARE(stage.grab(), revealed);
        stage.view.setAnalysisMessage(QStringLiteral("Detecting beats…"));
        const QImage hidden = stage.grab(); // nothing uncovered yet
        Stage blank;
        blank.view.setAnalyzing(true);
        blank.view.setAnalysisMessage(QString());
        // Both stages began analysing at 1000 and now stand at 1001, so whatever turns with time
        // is at the same angle in both.
        blank.now = stage.now;
        // Only the spinner differs from an overlay with no text at all.
        const QImage spinnerOnly = blank.grab();
        QCOMPARE(hidden.copy(0, 0, W, H / 2), spinnerOnly.copy(0, 0, W, H / 2));
    }

    void recordingShowsTheNewestPeaks()
    {
        Stage stage;
        // At 100 points wide there are as many quiet peaks as points, and they push the 50 loud
        // ones out of the picture.
        stage.view.resize(100, H);
        stage.view.beginLiveRecording();
        for (int i = 0; i < 50; ++i)
            stage.view.appendLiveRecordingPeak(1);
        for (int i = 0; i < 100; ++i)
            stage.view.appendLiveRecordingPeak(0.1);
        const QImage image = stage.grab();
        // Baseline 159, amplitude 117: the loud early peaks are off the left.
        QVERIFY_COLOR(at(image, 20, 159 + 60), 0, 0, 0);
        // A peak of 0.1 reaches 0.1 * 117 = 11.7 above the baseline, so 5 above it is filled and
        // 60 above it is not; a loud peak would have filled both.
        QVERIFY(at(image, 20, 159 + 5).red() > 60);
    }

    void columnRasterCoversByArea()
    {
        QImage image(4, 3, QImage::Format_ARGB32_Premultiplied);
        // On a transparent ground the alpha of an opaque white fill is the coverage itself.
        image.fill(Qt::transparent);
        {
            ColumnRaster raster(image);
            raster.fillRect(0.25, 1.75, 0, 3, Qt::white);
            // A triangle over column 3: half its area in row 2 and... coverage by area.
            raster.fillBetween(3, 4, 2, 3, 3, 3, Qt::white);
        }
        // The rectangle from 0.25 to 1.75 covers three quarters of columns 0 and 1, and 0.75 * 255
        // = 191.25. The triangle fills half of one pixel, 127.5, which rounds to 128.
        QCOMPARE(qAlpha(image.pixel(0, 1)), 191);
        QCOMPARE(qAlpha(image.pixel(1, 1)), 191);
        QCOMPARE(qAlpha(image.pixel(2, 1)), 0);
        QCOMPARE(qAlpha(image.pixel(3, 2)), 128);
        QCOMPARE(qAlpha(image.pixel(3, 1)), 0);
    }

    void columnRasterStripsBlendInOrder()
    {
        QImage strips(2, 5, QImage::Format_ARGB32_Premultiplied);
        strips.fill(Qt::black);
        QImage oneByOne = strips;
        const QColor red = QColor::fromRgbF(1, 0, 0, 0.5), blue = QColor::fromRgbF(0, 0, 1, 0.5);
        {
            ColumnRaster raster(strips);
            ColumnRaster::VerticalStrips set;
            // The order shows in the result: blue at a quarter over red gives about red 96 and
            // blue 64 in column 0, while red over blue would give about 128 and 32. One level of
            // difference is allowed for rounding.
            set.add(0, 2, red);
            set.add(0.5, 1.5, blue);
            raster.fillStrips(set, 0, 5);
        }
        {
            ColumnRaster raster(oneByOne);
            raster.fillRect(0, 2, 0, 5, red);
            raster.fillRect(0.5, 1.5, 0, 5, blue);
        }
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 2; ++x)
                QVERIFY(std::abs(qRed(strips.pixel(x, y)) - qRed(oneByOne.pixel(x, y))) <= 1
                        && std::abs(qBlue(strips.pixel(x, y)) - qBlue(oneByOne.pixel(x, y))) <= 1);
    }

    // The view keeps the waveform and the layers above it as images: after any
    // edit it must show what a view set up in the edited state shows.
    void keptLayersFollowEveryEdit_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::newRow("a beat moved") << Edit::moveBeat;
        QTest::newRow("a beat removed") << Edit::dropBeat;
        QTest::newRow("beats selected") << Edit::select;
        QTest::newRow("trim moved") << Edit::moveTrim;
        QTest::newRow("gain changed") << Edit::gain;
        QTest::newRow("zoomed and scrolled") << Edit::zoomAndScroll;
        QTest::newRow("tempo curve hidden") << Edit::hideTempo;
        QTest::newRow("beats hidden") << Edit::hideBeats;
        QTest::newRow("resized") << Edit::resize;
        QTest::newRow("only the cursor moved") << Edit::cursorOnly;
    }
    void keptLayersFollowEveryEdit()
    {
        QFETCH(Edit, edit);
        Stage edited;
        setUpRealistic(edited.view);
        // This first grab makes the view build its layer images. Without it the edit would find
        // nothing kept, and a layer that fails to update would go unnoticed.
        const QImage before = edited.grab();
        apply(edited.view, edit);
        const QImage after = edited.grab();

        // The reference gets the same edit before it is ever drawn, so it holds no image from the
        // unedited state.
        Stage fresh;
        setUpRealistic(fresh.view);
        apply(fresh.view, edit);
        QCOMPARE(after, fresh.grab());
        // An edit that changed nothing visible would pass the comparison above without testing
        // anything.
        QVERIFY(after != before);
    }

    void keptLayersFollowTheDevicePixelRatio()
    {
        Stage stage;
        setUpRealistic(stage.view);
        QImage single(stage.view.size(), QImage::Format_ARGB32_Premultiplied);
        stage.view.render(&single);
        QImage twice(stage.view.size() * 2, QImage::Format_ARGB32_Premultiplied);
        // With a ratio of 2 the doubled image still measures 800 by 300 points, so the layout
        // stays the same and only the pixel density changes.
        twice.setDevicePixelRatio(2);
        stage.view.render(&twice);
        // Going back to one pixel per point shows that layers made for the doubled image are not
        // used again at the wrong density.
        QImage singleAgain(stage.view.size(), QImage::Format_ARGB32_Premultiplied);
        stage.view.render(&singleAgain);
        QCOMPARE(singleAgain, single);
        // A beat line of the doubled image sits at twice the position.
        const double x = stage.view.axisGeometry().xForTime(stage.view.beats()[20]);
        const int column = int(std::floor(2 * x));
        // The neighbouring column is accepted too, since rounding or the width of the line may put
        // its visible pixel there.
        QVERIFY(qRed(twice.pixel(column, 20)) > 0 || qRed(twice.pixel(column + 1, 20)) > 0);
        QCOMPARE(twice.size(), single.size() * 2);
    }

    // The run blends, four pixels at a time where the processor allows, must
    // give exactly the bytes of the one-pixel blend, the uneven tail included.
    void pixelRunsBlendLikeSinglePixels()
    {
        std::vector<QRgb> destination, sources;
        quint32 noise = 99;
        // A fixed seed makes the sequence repeatable, and unsigned overflow wraps by definition.
        // The users take the top byte, as the low bits of such a generator repeat after short
        // periods.
        auto next = [&noise] { return noise = noise * 1664525u + 1013904223u; };
        // 67 is sixteen groups of four and a tail of three, so both paths of a grouped blend are
        // run.
        for (int k = 0; k < 67; ++k) {
            const uint alpha = next() >> 24;
            // Scaling by alpha keeps a channel from exceeding it, as premultiplied pixels require:
            // a raw 200 with alpha 128 becomes 100.
            const auto channel = [&] { return (next() >> 24) * alpha / 255; };
            sources.push_back(qRgba(int(channel()), int(channel()), int(channel()), int(alpha)));
            destination.push_back(qRgba(int(next() >> 24), int(next() >> 24), int(next() >> 24), 255));
        }
        // The two extremes, fully transparent and fully opaque, sit in the same group of four,
        // among translucent neighbours.
        sources[5] = 0;
        sources[6] = qRgba(255, 255, 255, 255);
        const int count = int(sources.size());

        std::vector<QRgb> each = destination, expected = destination;
        pixelblend::blendEach(each.data(), sources.data(), count);
        for (int c = 0; c < count; ++c)
            pixelblend::blendOver(expected[size_t(c)], sources[size_t(c)]);
        QVERIFY(each == expected);

        const QRgb one = sources[3];
        std::vector<QRgb> run = destination, runExpected = destination;
        pixelblend::blendRun(run.data(), count, one);
        for (QRgb &pixel : runExpected)
            pixelblend::blendOver(pixel, one);
        QVERIFY(run == runExpected);

        std::vector<int> first(sources.size()), end(sources.size());
        for (int c = 0; c < count; ++c) {
            // Column c is painted for rows first <= row < end. The uneven cycles also give empty
            // ranges: c = 8 has first 3 and end 2 and must stay untouched in every row.
            first[size_t(c)] = c % 5;
            end[size_t(c)] = 1 + c % 7;
        }
        // Row 6 is the last that any range can include, as end is at most 7, and only columns with
        // c % 7 = 6 reach it.
        for (int row : {0, 2, 6}) {
            std::vector<QRgb> masked = destination, maskedExpected = destination;
            pixelblend::blendWhereRowInside(masked.data(), count, one, row, first.data(), end.data());
            for (int c = 0; c < count; ++c)
                if (row >= first[size_t(c)] && row < end[size_t(c)])
                    pixelblend::blendOver(maskedExpected[size_t(c)], one);
            QVERIFY(masked == maskedExpected);
        }
    }

    void columnRasterPolylinesStrokeLikeTheirSegments()
    {
        QImage polylines(12, 16, QImage::Format_ARGB32_Premultiplied);
        polylines.fill(Qt::black);
        QImage segments = polylines;
        // The points give steep, flat and reversing segments; at the fifth point the two lines
        // come within 0.2 of each other, so strokes 0.8 wide overlap there.
        const std::vector<double> upper{2, 7.5, 3.25, 3.25, 12, 1, 0.5};
        const std::vector<double> lower{9, 8, 14.5, 6, 12.2, 2, 15};
        const QColor color = QColor::fromRgbF(0.46f, 0.2f, 0.78f, 0.96f);
        {
            ColumnRaster raster(polylines);
            raster.strokePolylines(0.5, 1.5, {&upper, &lower}, 0.8, color);
        }
        {
            ColumnRaster raster(segments);
            // Strokes the upper and the lower segment of one step before going on to the next. The
            // comparison is exact, so where strokes overlap the polyline call must give the same
            // bytes as this order.
            for (size_t k = 0; k + 1 < upper.size(); ++k) {
                const double a = 0.5 + double(k) * 1.5, b = 0.5 + double(k + 1) * 1.5;
                raster.strokeSegment(a, upper[k], b, upper[k + 1], 0.8, color);
                raster.strokeSegment(a, lower[k], b, lower[k + 1], 0.8, color);
            }
        }
        QCOMPARE(polylines, segments);
        // Two images left black would be equal as well, so this pixel has to show some stroke.
        QVERIFY(polylines.pixel(1, 2) != qRgba(0, 0, 0, 255));
    }

    void rowBandCopiesAlikeRows()
    {
        QImage band(6, 3, QImage::Format_ARGB32_Premultiplied);
        band.fill(Qt::black);
        {
            ColumnRaster raster(band);
            ColumnRaster::RowBand rows(raster, 0, 3);
            // Row 0 is covered from 1.5 to 4.25: pixel 2 wholly, giving half of the colour over
            // black (128, 64, 0), and pixel 1 by half, giving 64, 32, 0.
            rows.add(0, 1.5, 4.25, QColor::fromRgbF(1, 0.5, 0, 0.5));
            rows.copyRow(0, 2);
            rows.finish();
        }
        for (int x = 0; x < 6; ++x) {
            QCOMPARE(band.pixel(x, 2), band.pixel(x, 0));
            // Row 1 lies between the source and the copy and was given nothing, so it keeps the
            // black ground.
            QCOMPARE(band.pixel(x, 1), qRgba(0, 0, 0, 255));
        }
        QVERIFY(sameWithin(band.pixel(2, 0), qRgba(128, 64, 0, 255), 1));
        QVERIFY(sameWithin(band.pixel(1, 0), qRgba(64, 32, 0, 255), 1));
    }

    // Images of a realistic analysis, kept beside the test program for a look.
    void saveImagesOfARealisticAnalysis()
    {
        // The folder of the test program must be writable, because save() returns false otherwise
        // and the test fails.
        const QString folder = QCoreApplication::applicationDirPath();
        Stage stage;
        stage.view.resize(1120, 240);
        stage.view.setSnapshot(syntheticAnalysis(180, 200, 112));
        stage.view.setTrimStart(4.2);
        stage.view.setTrimEnd(171.5);
        stage.view.setPlayhead(61.3);
        QVERIFY(stage.grab().save(folder + "/waveform-overview.png"));

        stage.view.setZoom(12);
        stage.view.setSelectedBeatIndices({112});
        stage.view.setPlaybackPosition(63.1);
        QVERIFY(stage.grab().save(folder + "/waveform-zoomed.png"));

        // The view keeps its loaded, zoomed state from the step before; the overlay takes its
        // place in the picture.
        stage.view.setAnalyzing(true);
        stage.view.setAnalysisProgress(37.4);
        // Long enough for the message to be revealed, which analysisPercentage takes to be
        // complete after one second.
        stage.now += 1.2;
        QVERIFY(stage.grab().save(folder + "/waveform-analysing.png"));
        QVERIFY(QFileInfo::exists(folder + "/waveform-zoomed.png"));
    }
};

// Supplies a main() that creates the application object a widget needs. The include after it
// brings in the moc output, which a Q_OBJECT class declared in a .cpp file requires.
QTEST_MAIN(DrawingTest)
#include "tst_drawing.moc"
