#pragma once

#include <QColor>
#include <QPoint>
#include <QPolygonF>
#include <QRectF>
#include <QtGlobal>
#include <optional>

class QImage;
class QPainter;

// Note bodies, a filled rounded rectangle with an outline, and bend curves,
// written straight into the pixels of the image a painter draws on. Thousands of antialiased
// rounded rectangles cost QPainter tens of milliseconds, most of it in
// stroking; here each pixel's coverage is worked out directly, exactly along
// straight edges and from a few sub-rows per pixel along the rounded ends.
// The result matches what QPainter draws for the same rectangle and pen to
// within a level or two per channel.
class NoteBodyRaster {
public:
    // Absent unless the painter draws on a detached premultiplied ARGB32
    // image, unclipped, with no transformation but the image's pixel ratio
    // and a shift by whole pixels.
    static std::optional<NoteBodyRaster> forPainter(QPainter &painter);

    struct Style {
        QRgb fill = 0; // premultiplied, as the image stores them
        QRgb outline = 0;
        double outlineWidth = 0; // centred on the body's edge
    };

    // `body` in the painter's coordinates; `radius` as drawRoundedRect takes
    // it (clamped to half the width and half the height), 0 for square corners.
    void drawBody(const QRectF &body, double radius, const Style &style) const;

    // A polyline through `points` (painter coordinates) stroked with a pen
    // `width` wide, flat caps, in the premultiplied `colour`; each pixel
    // covered by the union of its segments, from 4 x 4 samples a pixel
    // (NoteBodyRaster+Curve.cpp). Antialiased stroking through QPainter costs
    // some twenty microseconds a curve.
    void drawPolyline(const QPolygonF &points, double width, QRgb colour) const;

    // `image` (premultiplied ARGB32, at this raster's pixel ratio) with its
    // top-left at `topLeft` (painter coordinates), pixel for pixel, moved to
    // the device pixel nearest sampling would put it on; false, drawing
    // nothing, for any other image (NoteBodyRaster+Image.cpp).
    bool drawImage(QPointF topLeft, const QImage &image) const;

    double pixelRatio() const { return scale_; }

    // The same raster writing only the device rows `from` to `to`, exclusive:
    // what it writes there is what this one writes, pixel for pixel.
    NoteBodyRaster rows(int from, int to) const;

private:
    NoteBodyRaster(uchar *bits, qsizetype bytesPerLine, int width, int height, double scale, QPoint offset);
    QPointF devicePoint(QPointF p) const { return {p.x() * scale_ + offset_.x(), p.y() * scale_ + offset_.y()}; }

    uchar *bits_;
    qsizetype bytesPerLine_;
    int width_;
    int firstRow_ = 0; // rows written: firstRow_ to height_, exclusive
    int height_;
    double scale_;
    QPoint offset_; // device pixels
};
