#pragma once

#include <QColor>
#include <QImage>
#include <vector>

class QPainter;

// A set of full-height vertical lines, painted the fast way. A full-height
// line covers every pixel row alike, so the lines are rasterised once into a
// strip one device pixel high and that strip is stretched over the height.
// Antialiased, semi-transparent strokes cost the raster engine a fraction of a
// millisecond each at full height; the strip gives the same pixels for the
// cost of a single image blit.
class VerticalLineStrip {
public:
    VerticalLineStrip(double width, double devicePixelRatio);

    // A line centred on x, `lineWidth` wide; later lines cover earlier ones.
    void addLine(double x, double lineWidth, const QColor &color);
    bool isEmpty() const { return lines_.empty(); }

    // Paints the lines from y = 0 to the height, over what is there.
    void paint(QPainter &painter, double height) const;
    // Paints them dashed: `on` points drawn and `off` points left out,
    // repeating upward from the bottom edge.
    void paintDashed(QPainter &painter, double height, double on, double off) const;

private:
    struct Line {
        double x;
        double width;
        QColor color;
    };
    // One device pixel row holding the lines, and the x of its left edge.
    struct Strip {
        QImage image;
        double left = 0;
    };
    Strip renderStrip() const;

    double width_;
    double ratio_;
    std::vector<Line> lines_;
};
