#pragma once

#include <QColor>
#include <QRectF>
#include <vector>

class QPainter;

// The union of many axis-aligned rectangles, filled once in one colour. A
// step curve of thousands of segments is such a union; as one path with
// thousands of overlapping parts the painter takes hundreds of milliseconds,
// and as separate fills the overlaps would be blended twice. Here each
// pixel keeps the largest coverage any rectangle gives it, and the whole
// mask is blended once.
class RectUnionMask {
public:
    // A mask over `width` × `height` points at `pixelRatio` pixels a point.
    RectUnionMask(double width, double height, double pixelRatio);

    void add(const QRectF &rect); // in points, y down, as the painter draws
    void paint(QPainter &painter, const QColor &colour) const;

private:
    int width_;
    int height_;
    double ratio_;
    std::vector<unsigned char> coverage_;
};
