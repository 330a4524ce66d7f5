// The editor gutter: the edge gesture's widths, the keys beside the roll's
// rows, the scale ticks, and the legend rows on grabbed images.
#include "FakeTimelineAxis.h"
#include "LaneTestSupport.h"
#include "pianoroll/EditorGutterGeometry.h"
#include "pianoroll/EditorGutterView.h"
#include "pianoroll/NotePalette.h"
#include "pianoroll/PianoRollView.h"

#include <QPainter>
#include <QTest>

namespace {

// A stage 400 high: a waveform above (100 points), the roll below it (270
// points, 9-point rows), a 30-point lane under the roll, and the gutter
// along the whole left edge.
struct StageFixture {
    // The stage comes first because members are initialised in order and the three children take
    // it as their parent. As parent it also deletes them, so the raw pointers need no clean-up.
    QWidget stage;
    QWidget *waveform = new QWidget(&stage);
    PianoRollView *roll = new PianoRollView(&stage);
    EditorGutterView *gutter = new EditorGutterView(&stage);
    QList<double> widths;
    int toggles = 0;

    StageFixture()
    {
        stage.resize(1096, 400);
        gutter->setGeometry(0, 0, 96, 400);
        waveform->setGeometry(96, 0, 1000, 100);
        roll->setGeometry(96, 100, 1000, 270);
        gutter->pianoRoll = roll;
        gutter->waveform = waveform;
        // The callbacks just record, so a test can compare how often and with what widths the
        // gutter reported. They capture this, so a fixture must not be copied or moved.
        gutter->onResize = [this](double w) { widths.append(w); };
        gutter->onToggle = [this] { ++toggles; };
    }

    // grab() paints at once and needs no shown window; the conversion gives the pixel checks one
    // fixed format without alpha.
    QImage grab() { return gutter->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

QList<int> pitches(const QList<editorGutterGeometry::Key> &keys)
{
    QList<int> result;
    for (const auto &key : keys)
        result.append(key.pitch);
    return result;
}

} // namespace

// The first tests call the functions of editorGutterGeometry with plain numbers; those with a
// StageFixture check that the widget applies them to its mouse events, its sections and its
// painting.
class TestGutter : public QObject {
    Q_OBJECT

private slots:
    void requested_width_data()
    {
        QTest::addColumn<double>("original");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("width");
        // The sum of width and movement decides: below 42 the gutter collapses to 14, from 42 on
        // it is open and held within 54 to 190. So 96 - 50 = 46 becomes 54, while 96 - 55 = 41
        // collapses. The same limit works from the collapsed state, where 14 + 28 = 42 opens it.
        QTest::newRow("46 is raised to 54") << 96.0 << -50.0 << 54.0;
        QTest::newRow("41 collapses") << 96.0 << -55.0 << 14.0;
        QTest::newRow("no wider than 190") << 96.0 << 200.0 << 190.0;
        QTest::newRow("collapsed, 27 right stays collapsed") << 14.0 << 27.0 << 14.0;
        QTest::newRow("collapsed, 28 right expands") << 14.0 << 28.0 << 54.0;
    }
    void requested_width()
    {
        QFETCH(double, original);
        QFETCH(double, dx);
        QFETCH(double, width);
        QCOMPARE(editorGutterGeometry::requestedWidth(original, dx), width);
    }

    void edge_gesture_data()
    {
        QTest::addColumn<double>("pressX");
        QTest::addColumn<double>("moveBy");
        QTest::addColumn<QList<double>>("widths");
        QTest::addColumn<int>("toggles");
        QTest::newRow("8 points left of the edge does nothing") << 88.0 << -30.0 << QList<double>{} << 0;
        // The movement is added to the width at the press: 96 - 30 = 66. The pointer itself ends
        // at 59, so its position is not the new width.
        QTest::newRow("7 points starts a drag") << 89.0 << -30.0 << QList<double>{66} << 0;
        // A movement this small counts as a click as well as a drag, so the width is reported and
        // the toggle follows; from 2 points on it is a drag alone.
        QTest::newRow("1 point reports and toggles") << 95.0 << 1.0 << QList<double>{97} << 1;
        QTest::newRow("2 points does not toggle") << 95.0 << -2.0 << QList<double>{94} << 0;
    }
    void edge_gesture()
    {
        QFETCH(double, pressX);
        QFETCH(double, moveBy);
        QFETCH(QList<double>, widths);
        QFETCH(int, toggles);
        StageFixture f;
        drag(*f.gutter, QPointF(pressX, 200), {QPointF(pressX + moveBy, 200)});
        QCOMPARE(f.widths, widths);
        QCOMPARE(f.toggles, toggles);
    }

    void keys_follow_the_rolls_rows()
    {
        PianoRollGeometry roll(AxisGeometry{}, 1000, 270, 62.5, 9); // 30 rows, lowest 47.5
        const QRectF keyboard(0, 30, 96, 270);
        const QList<editorGutterGeometry::Key> keys = editorGutterGeometry::keyboardKeys(keyboard, roll, false);
        QCOMPARE(keys.first().pitch, 47); // half below the keyboard, clipped
        // The highest visible pitch is 77.5, and the list of keys runs up to it rounded upwards.
        QCOMPARE(keys.last().pitch, 78);
        // Key 47 starts half a row, 4.5 points, below the keyboard's bottom at 30. A gap of 0.2 at
        // either edge leaves 8.6 of the 9 points.
        QCOMPARE(keys.first().rect, QRectF(0, 30 - 4.5 + 0.2, 96, 8.6));
        const auto c60 = keys[60 - 47];
        QCOMPARE(c60.label, QStringLiteral("C4"));
        QCOMPARE(c60.rect.top() - 0.2, 30 + roll.yForPitch(60)); // the row's bottom edge in the roll
        // A black key takes 0.6 of the width, 57.6 of 96 points, and 0.64 of the row; the inset of
        // 0.18 on both sides centres it.
        QCOMPARE(keys[61 - 47].rect, QRectF(0, 30 + roll.yForPitch(61) + 0.18 * 9, 57.6, 0.64 * 9));
        QVERIFY(keys[61 - 47].black);
        QVERIFY(keys[62 - 47].label.isEmpty());

        // The top rows stay reachable: the roll's own lowest pitch is used.
        PianoRollGeometry top(AxisGeometry{}, 1000, 270, 127, 9);
        QCOMPARE(pitches(editorGutterGeometry::keyboardKeys(keyboard, top, false)).last(), 127);
    }

    void drum_names_only_for_a_drum_kit()
    {
        QVERIFY(editorGutterGeometry::usesDrumNames(true, 20, true));
        // All three arguments have to agree: each of these lines changes one of them from the
        // accepted call above and loses the drum names.
        QVERIFY(!editorGutterGeometry::usesDrumNames(true, 88, true));
        QVERIFY(!editorGutterGeometry::usesDrumNames(false, 20, true));
        QVERIFY(!editorGutterGeometry::usesDrumNames(true, 20, false));
        PianoRollGeometry roll(AxisGeometry{}, 1000, 270, 46, 9); // rows 31...61
        const QList<editorGutterGeometry::Key> keys =
            editorGutterGeometry::keyboardKeys(QRectF(0, 0, 96, 270), roll, true);
        // The keys rise by one pitch per entry, so the distance from the first pitch is the index.
        // The pitch must lie in the visible rows.
        auto label = [&](int pitch) { return keys[pitch - keys.first().pitch].label; };
        QCOMPARE(label(36), QStringLiteral("C2  Kick"));
        QCOMPARE(label(35), QStringLiteral("B1  Deep kick"));
        QCOMPARE(label(39), QString());            // no drum here
        QCOMPARE(label(48), QStringLiteral("C3  High-mid tom"));
        QCOMPARE(label(60), QStringLiteral("C4")); // outside the table: the plain rule
    }

    void scale_ticks()
    {
        QVERIFY(editorGutterGeometry::scaleTicks(QRectF(0, 0, 96, 50), 96).isEmpty());
        const auto ticks = editorGutterGeometry::scaleTicks(QRectF(0, 300, 96, 80), 96);
        QCOMPARE(ticks.size(), 5);
        // The middle tick sits at 340, halfway up the section from 300 to 380, and starts at x 4.
        // The first sits 10 points above the bottom and is a short one, from 83 to 96.
        QCOMPARE(ticks[2], (editorGutterGeometry::Tick{340, 4, 96, 0.58, 0.82, 1}));
        QCOMPARE(ticks[0], (editorGutterGeometry::Tick{310, 83, 96, 0.38, 0.58, 0.6}));
    }

    void the_view_places_both_sections_beside_their_views()
    {
        StageFixture f;
        // Widgets count y downwards and these rectangles upwards: the roll's bottom at 370 in a
        // stage of 400 becomes 30, and the waveform's bottom at 100 becomes 300.
        QCOMPARE(f.gutter->keyboardRect(), QRectF(0, 30, 96, 270));
        QCOMPARE(f.gutter->scaleRect(), QRectF(0, 300, 96, 100));
        f.gutter->showsKeyboard = false;
        QVERIFY(f.gutter->keyboardRect().isEmpty());
        f.gutter->showsKeyboard = true;
        // The stage is not shown in this test, so isVisible() would be false for the roll all
        // along. What counts is that the roll itself was hidden.
        f.roll->hide();
        QVERIFY(f.gutter->keyboardRect().isEmpty());
        f.roll->show();
        f.gutter->waveform = nullptr;
        QVERIFY(f.gutter->scaleRect().isEmpty());
    }

    void legend_rows_on_the_image()
    {
        StageFixture f;
        f.roll->pitchCenter = 60; // lowest 45: row p centred at gutter y-up 30 + (p - 45) * 9 + 4.5
        const QImage image = f.grab();
        auto rowCentre = [](int p) { return 30 + (p - 45) * 9 + 4.5; };
        // White key 60 near its left edge (gradient 0.98 → 0.74), black key 61
        // left (0.2 → 0.02) and the white key showing right of it.
        QVERIFY(near(pixelAt(image, 2, rowCentre(60)), notePalette::white(0.98 - 0.24 * 2.5 / 96), 5));
        // Pixel 2 has its centre at 2.5, and the black key's gradient runs over its own 57.6
        // points, not the gutter's 96.
        QVERIFY(near(pixelAt(image, 2, rowCentre(61)), notePalette::white(0.2 - 0.18 * 2.5 / 57.6), 5));
        QVERIFY(near(pixelAt(image, 80, rowCentre(61)), notePalette::white(0.075)));
        QVERIFY(near(pixelAt(image, 80, rowCentre(62)), notePalette::white(0.98 - 0.24 * 80.5 / 96), 5));
        // The C4 label darkens some pixels of its key's right part.
        bool labelled = false;
        // The range is searched because the letter shapes depend on the font. Without text the
        // key's grey stays above 0.75 here, a lightness of about 190, so a value under 120 can
        // come from the label alone.
        for (int x = 61; x < 90; ++x)
            labelled = labelled || pixelAt(image, x, rowCentre(60)).lightness() < 120;
        QVERIFY(labelled);
        // The scale's middle tick beside the waveform (centred on a pixel
        // boundary, so half in each row), and the edge line.
        QVERIFY(near(pixelAt(image, 50, 350.5), over(notePalette::white(0.58), 0.41, notePalette::white(0.075)), 6));
        // The tick starts at x 4, so pixel 2 shows the plain background.
        QVERIFY(near(pixelAt(image, 2, 350.5), notePalette::white(0.075)));
        QVERIFY(near(pixelAt(image, 95, 10), over(notePalette::white(0.38), 0.9, notePalette::white(0.075)), 6));
    }

    void collapsed_draws_the_chevron_box()
    {
        StageFixture f;
        QList<QRectF> boxes;
        f.gutter->drawChevron = [&](QPainter &, const QRectF &box) { boxes.append(box); };
        f.gutter->resize(20, 400);
        f.grab();
        // The box is centred in the height: (400 - 12) / 2 = 194. Width 20 still counts as
        // collapsed; at 21 the count below stays 1.
        QCOMPARE(boxes, QList<QRectF>{QRectF(2, 194, 9, 12)});
        f.gutter->resize(21, 400);
        f.grab();
        QCOMPARE(boxes.size(), 1);
    }
};

QTEST_MAIN(TestGutter)
#include "tst_gutter.moc"
