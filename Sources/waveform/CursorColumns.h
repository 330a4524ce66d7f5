#pragma once

#include "waveform/ColumnRaster.h"

#include <vector>

class QPainter;

// Vertical lines sharing one x, from y = 0 down to `bottom`, painted over what
// is there. The lines are rastered into an image just wide enough to hold them
// and that image is blitted at a whole device pixel. A stroked or filled line
// this tall goes through the painter's span filler, which splits fills of
// many rows across Qt's image thread pool and wakes it on every repaint; an
// untransformed blit does not.
class CursorColumns {
public:
    CursorColumns(double x, double bottom);

    // A line `lineWidth` wide centred on x; later lines cover earlier ones.
    void addLine(double lineWidth, const ColumnRaster::Paint &paint);
    void paint(QPainter &painter) const;

private:
    struct Line {
        double width;
        ColumnRaster::Paint paint;
    };
    double x_;
    double bottom_;
    std::vector<Line> lines_;
};
