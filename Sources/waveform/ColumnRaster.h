#pragma once

#include <QColor>
#include <QImage>
#include <initializer_list>
#include <vector>

// Anti-aliased filling of regions bounded left and right by vertical lines and
// above and below by straight edges, straight into a premultiplied ARGB32
// image. Each pixel gets the exact area of the region inside it (a box filter)
// and is blended source-over, one region after another.
//
// The waveform's envelope, outline and tempo curve, and the beat lines and
// flags, are all such regions. QPainter sends each of them through its general
// scanline rasteriser at a cost per row per shape, which for a thousand
// full-height beat lines is hundreds of milliseconds; here a full-height line
// costs one row of work (see VerticalStrips).
//
// Coordinates are the target's logical pixels with y growing downwards; the
// image's device pixel ratio scales them.
class ColumnRaster {
public:
    // A colour made ready for blending once: premultiplied components from 0
    // to 255 and the pixel they round to.
    struct Paint {
        Paint(const QColor &color);
        Paint(Qt::GlobalColor color)
            : Paint(QColor(color))
        {
        }
        float premultiplied[4];
        QRgb pixel;
    };

    explicit ColumnRaster(QImage &target);

    // The region x0 <= x <= x1 between the edge through (x0, top0), (x1, top1)
    // and the edge through (x0, bottom0), (x1, bottom1), where top <= bottom.
    void fillBetween(double x0, double x1, double top0, double top1, double bottom0, double bottom1,
                     const Paint &paint);
    // The region between two polylines sampled at x0, x0 + step, x0 + 2 step, ...
    // (one top and one bottom per sample), in one pass: like fillBetween for
    // every piece, but the rows that lie wholly inside are blended row by row.
    void fillBetweenPolylines(double x0, double step, const std::vector<double> &tops,
                              const std::vector<double> &bottoms, const Paint &paint);
    void fillRect(double x0, double x1, double top, double bottom, const Paint &paint)
    {
        fillBetween(x0, x1, top, top, bottom, bottom, paint);
    }
    // A band of the given width centred on the segment from (x0, y0) to (x1, y1),
    // cut off vertically at its ends: one piece of a stroked curve.
    void strokeSegment(double x0, double y0, double x1, double y1, double width, const Paint &paint);
    // Polylines sampled at x0, x0 + step, ... (one y per sample), each piece
    // stroked as strokeSegment does: piece k of every line, then piece k + 1.
    void strokePolylines(double x0, double step, std::initializer_list<const std::vector<double> *> lines,
                         double width, const Paint &paint);
    void fillRoundedRect(double x, double top, double width, double height, double radius, const Paint &paint);

    // Vertical strips that all run from the same top to the same bottom: they
    // are blended among themselves into one row first, in the order added, and
    // that row is blended into every row of the band.
    class VerticalStrips {
    public:
        void add(double x0, double x1, const Paint &paint);

    private:
        friend class ColumnRaster;
        struct Strip {
            double x0, x1;
            Paint paint;
        };
        std::vector<Strip> strips_;
    };
    void fillStrips(const VerticalStrips &strips, double top, double bottom);

    // A band of whole pixel rows built up from horizontal runs, blended among
    // themselves row by row in the order added, then into the image at finish().
    // Suits many small shapes side by side, such as the beat flags.
    class RowBand {
    public:
        RowBand(ColumnRaster &raster, double top, double bottom);
        int rowCount() const { return rows_; }
        // The vertical middle of row k, in logical pixels.
        double rowMiddle(int k) const { return (firstRow_ + k + 0.5) / raster_.scale_; }
        void add(int k, double x0, double x1, const Paint &paint);
        // Makes row `to` a copy of row `from`, for rows that would be built alike.
        void copyRow(int from, int to);
        void finish();

    private:
        ColumnRaster &raster_;
        int firstRow_ = 0;
        int rows_ = 0;
        std::vector<float> pixels_;
    };

private:
    // Per column, the rows [first, end) left for a later row-by-row pass
    // (none where end <= first).
    struct InteriorRows {
        std::vector<int> first, end;
    };
    void fillPieces(double x0, double x1, double top0, double top1, double bottom0, double bottom1,
                    const Paint &paint, InteriorRows *interior);
    void blendColumn(int column, double x0, double x1, double top0, double top1, double bottom0, double bottom1,
                     const Paint &paint, InteriorRows *interior);
    void strokePiece(double x0, double y0, double x1, double y1, double half, const Paint &paint);
    QRgb *line(int row) const { return reinterpret_cast<QRgb *>(bits_ + row * stride_); }

    QImage &target_;
    double scale_;
    int width_;
    int height_;
    uchar *bits_;
    qsizetype stride_;
};
