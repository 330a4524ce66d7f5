// Note bodies written straight into an image, against what QPainter draws for
// the same rounded rectangle and pen at four times the resolution, averaged
// down: close to each pixel's true coverage. (At the real resolution QPainter
// strokes pens up to a pixel wide as one-pixel lines of lower opacity.)
#include "pianoroll/NoteBodyRaster.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QPen>
#include <QTest>

namespace {

const QColor background = QColor::fromRgbF(0.155f, 0.155f, 0.155f);
const QColor fill = QColor::fromRgbF(0.55f, 0.25f, 0.96f, 0.7f);

QImage blankImage(double ratio)
{
    QImage image(int(120 * ratio), int(40 * ratio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(background);
    return image;
}

// Each pixel the average of a block of `factor` × `factor` pixels.
QImage averagedDown(const QImage &image, int factor)
{
    QImage result(image.width() / factor, image.height() / factor, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < result.height(); ++y) {
        for (int x = 0; x < result.width(); ++x) {
            int sums[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < factor; ++dy) {
                for (int dx = 0; dx < factor; ++dx) {
                    const QRgb p = image.pixel(x * factor + dx, y * factor + dy);
                    sums[0] += qRed(p);
                    sums[1] += qGreen(p);
                    sums[2] += qBlue(p);
                    sums[3] += qAlpha(p);
                }
            }
            const int n = factor * factor;
            result.setPixel(x, y, qRgba((sums[0] + n / 2) / n, (sums[1] + n / 2) / n, (sums[2] + n / 2) / n,
                                        (sums[3] + n / 2) / n));
        }
    }
    return result;
}

// What QPainter draws with a flat-capped, mitred pen at four times the
// resolution, averaged down.
template <typename Draw>
QImage paintedAtFourTimes(double ratio, const QColor &penColour, double penWidth, Draw draw)
{
    constexpr int detail = 4;
    QImage fine = blankImage(ratio * detail);
    fine.setDevicePixelRatio(1);
    {
        QPainter painter(&fine);
        painter.scale(ratio * detail, ratio * detail);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(penColour, penWidth);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        draw(painter);
    }
    return averagedDown(fine, detail);
}

struct Difference {
    int largest = 0;
    double mean = 0;
};

int channelDifference(QRgb p, QRgb q)
{
    return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                     std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
}

// Over the pixels that either image paints.
Difference compare(const QImage &a, const QImage &b)
{
    Difference difference;
    const QRgb blank = background.rgba();
    double sum = 0;
    int painted = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (p == blank && q == blank)
                continue;
            const int d = channelDifference(p, q);
            difference.largest = std::max(difference.largest, d);
            sum += d;
            ++painted;
        }
    }
    difference.mean = painted > 0 ? sum / painted : 0;
    return difference;
}

} // namespace

class TestNoteRaster : public QObject {
    Q_OBJECT

private slots:
    void bodies_match_the_painter_data()
    {
        QTest::addColumn<QRectF>("body");
        QTest::addColumn<double>("radius");
        QTest::addColumn<QColor>("outline");
        QTest::addColumn<double>("outlineWidth");
        QTest::addColumn<double>("ratio");
        const QColor plain = QColor::fromRgbF(0.94f, 0.94f, 0.94f, 0.48f);
        QTest::newRow("long") << QRectF(10.3, 10.6, 80.4, 7.8) << 4.32 << plain << 0.8 << 1.0;
        QTest::newRow("selected") << QRectF(10.3, 10.6, 80.4, 7.8) << 4.32 << QColor(Qt::white) << 1.1 << 1.0;
        QTest::newRow("shorter than its corners") << QRectF(20.7, 5.2, 5.1, 7.8) << 4.32 << plain << 0.8 << 1.0;
        QTest::newRow("tall rows") << QRectF(3.5, 3.25, 60.2, 26.8) << 4.5 << plain << 0.8 << 1.0;
        QTest::newRow("square") << QRectF(40.4, 10.6, 2.2, 7.8) << 0.0 << plain << 0.8 << 1.0;
        QTest::newRow("pixel ratio 2") << QRectF(10.3, 10.6, 80.4, 7.8) << 4.32 << plain << 0.8 << 2.0;
        QTest::newRow("cut by the image's edges") << QRectF(-5.5, 35.6, 140, 7.8) << 4.32 << plain << 0.8 << 1.0;
    }
    void bodies_match_the_painter()
    {
        QFETCH(QRectF, body);
        QFETCH(double, radius);
        QFETCH(QColor, outline);
        QFETCH(double, outlineWidth);
        QFETCH(double, ratio);

        const QImage expected = paintedAtFourTimes(ratio, outline, outlineWidth, [&](QPainter &painter) {
            painter.setBrush(fill);
            painter.drawRoundedRect(body, radius, radius);
        });
        QImage drawn = blankImage(ratio);
        {
            QPainter painter(&drawn);
            const std::optional<NoteBodyRaster> raster = NoteBodyRaster::forPainter(painter);
            QVERIFY(raster);
            QCOMPARE(raster->pixelRatio(), ratio);
            raster->drawBody(body, radius,
                             {qPremultiply(fill.rgba()), qPremultiply(outline.rgba()), outlineWidth});
        }
        // A misplaced edge, a lost corner or a wrong colour differs by far more.
        const Difference difference = compare(expected, drawn);
        QVERIFY2(difference.largest <= 16, qPrintable(QString::number(difference.largest)));
        QVERIFY2(difference.mean <= 5, qPrintable(QString::number(difference.mean)));
        // Inside a body wider than its outline, the plain fill.
        const QPoint centre = (body.center() * ratio).toPoint();
        if (body.width() >= 4 && drawn.rect().contains(centre))
            QVERIFY(channelDifference(drawn.pixel(centre), expected.pixel(centre)) <= 2);
    }

    void curves_match_the_painter_data()
    {
        QTest::addColumn<QPolygonF>("curve");
        QTest::addColumn<double>("ratio");
        const QPolygonF bend{{10.2, 20.5}, {30.7, 8.25}, {55.1, 31.6}, {90.4, 19.9}};
        QTest::newRow("bend") << bend << 1.0;
        QTest::newRow("pixel ratio 2") << bend << 2.0;
        QTest::newRow("steep, in a narrow note") << QPolygonF{{40.3, 5.5}, {41.1, 34.2}, {42.6, 12.8}} << 1.0;
        QTest::newRow("flat") << QPolygonF{{5.5, 20.3}, {110.2, 20.3}} << 1.0;
        QTest::newRow("cut by the image's edges") << QPolygonF{{-10.5, 38.2}, {60.3, 45.6}, {130.4, 2.1}} << 1.0;
    }
    void curves_match_the_painter()
    {
        QFETCH(QPolygonF, curve);
        QFETCH(double, ratio);
        const QColor colour = QColor::fromRgbF(1, 1, 1, 0.85f);

        const QImage expected =
            paintedAtFourTimes(ratio, colour, 1.2, [&](QPainter &painter) { painter.drawPolyline(curve); });
        QImage drawn = blankImage(ratio);
        QImage shifted = blankImage(ratio);
        {
            QPainter painter(&drawn);
            NoteBodyRaster::forPainter(painter)->drawPolyline(curve, 1.2, qPremultiply(colour.rgba()));
            QPainter shiftedPainter(&shifted);
            shiftedPainter.translate(-3 / ratio, 0);
            NoteBodyRaster::forPainter(shiftedPainter)
                ->drawPolyline(curve.translated(3 / ratio, 0), 1.2, qPremultiply(colour.rgba()));
        }
        // Joins are left out, so a sharp turn misses the painter's miter there
        // (up to a pixel or two far off), and 4 x 4 samples put an edge within
        // a quarter pixel; a misplaced or missing segment differs far more.
        const Difference difference = compare(expected, drawn);
        QVERIFY2(difference.largest <= 160, qPrintable(QString::number(difference.largest)));
        QVERIFY2(difference.mean <= 16, qPrintable(QString::number(difference.mean)));
        // Shifted by whole pixels, the same pixels.
        QCOMPARE(shifted, drawn);
    }

    // A label's image put on the device pixels the painter's own drawing of
    // it (nearest sampling) would show it on; other images are left to the painter.
    void images_land_where_the_painter_puts_them_data()
    {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<double>("ratio");
        QTest::newRow("whole pixels") << QPointF(20, 10) << 1.0;
        QTest::newRow("just under half a pixel") << QPointF(20.45, 10.3) << 1.0;
        QTest::newRow("just over half a pixel") << QPointF(20.55, 10.7) << 1.0;
        QTest::newRow("pixel ratio 2") << QPointF(20.3, 10.15) << 2.0;
        QTest::newRow("pixel ratio 1.75") << QPointF(20.37, 9.91) << 1.75;
        QTest::newRow("cut by the image's edges") << QPointF(-5.3, 31.6) << 1.0;
    }
    void images_land_where_the_painter_puts_them()
    {
        QFETCH(QPointF, at);
        QFETCH(double, ratio);
        QImage label(int(14 * ratio), int(9 * ratio), QImage::Format_ARGB32_Premultiplied);
        label.setDevicePixelRatio(ratio);
        for (int y = 0; y < label.height(); ++y) {
            for (int x = 0; x < label.width(); ++x) // a pattern that shows a pixel's shift
                label.setPixel(x, y, qPremultiply(qRgba(x * 17 % 256, y * 29 % 256, 90, (x * 7 + y * 13) % 256)));
        }
        QImage expected = blankImage(ratio);
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing); // as the notes are painted
            painter.drawImage(at, label);
        }
        QImage drawn = blankImage(ratio);
        {
            QPainter painter(&drawn);
            QVERIFY(NoteBodyRaster::forPainter(painter)->drawImage(at, label));
        }
        const Difference difference = compare(expected, drawn);
        QVERIFY2(difference.largest <= 1, qPrintable(QString::number(difference.largest)));

        QImage otherRatio = label;
        otherRatio.setDevicePixelRatio(ratio + 1);
        QPainter painter(&drawn);
        QVERIFY(!NoteBodyRaster::forPainter(painter)->drawImage(at, otherRatio));
        QVERIFY(!NoteBodyRaster::forPainter(painter)->drawImage(at, label.convertToFormat(QImage::Format_ARGB32)));
    }

    void only_plain_image_painters_are_written_directly()
    {
        QImage image = blankImage(1);
        {
            QPainter painter(&image);
            QVERIFY(NoteBodyRaster::forPainter(painter));
            painter.setClipRect(QRect(0, 0, 10, 10));
            QVERIFY(!NoteBodyRaster::forPainter(painter));
            painter.setClipping(false);
            painter.translate(3, 0); // whole pixels move every pixel alike
            QVERIFY(NoteBodyRaster::forPainter(painter));
            painter.translate(0.5, 0);
            QVERIFY(!NoteBodyRaster::forPainter(painter));
        }
        {
            // A copy shares the pixels, which writing must not change.
            const QImage shared = image;
            QPainter painter(&image);
            QVERIFY(NoteBodyRaster::forPainter(painter));
            QVERIFY(shared.constBits() != image.constBits());
        }
        QImage opaque(20, 20, QImage::Format_RGB32);
        QPainter painter(&opaque);
        QVERIFY(!NoteBodyRaster::forPainter(painter));
    }
};

QTEST_MAIN(TestNoteRaster)
#include "tst_noteraster.moc"
