#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>

// The waveform view is laid out with y growing upwards from its bottom edge;
// Qt paints with y growing downwards. Every drawing coordinate passes through
// here, and nothing else converts.
struct UpwardCanvas {
    double height = 0;

    double y(double upwardY) const { return height - upwardY; }
    QPointF point(double x, double upwardY) const { return {x, height - upwardY}; }
    QRectF rect(double x, double upwardY, double width, double rectHeight) const
    {
        return {x, height - upwardY - rectHeight, width, rectHeight};
    }

    // Text whose line box (ascent plus descent) has its lower-left corner at
    // (x, upwardY), as unflipped string drawing places it.
    void drawText(QPainter &painter, double x, double upwardY, const QString &text) const
    {
        const QFontMetricsF metrics(painter.font());
        painter.drawText(QPointF(x, height - upwardY - metrics.descent()), text);
    }
};

// A font of the given size in device-independent pixels (the original sizes are
// points of a 72-per-inch layout, which Qt's pixels match).
inline QFont systemFontOfPixelSize(int pixels, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// The size of `text` as drawn by `UpwardCanvas::drawText`.
inline QSizeF textSize(const QFont &font, const QString &text)
{
    const QFontMetricsF metrics(font);
    return {metrics.horizontalAdvance(text), metrics.ascent() + metrics.descent()};
}
