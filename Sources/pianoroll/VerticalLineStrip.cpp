#include "pianoroll/VerticalLineStrip.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

VerticalLineStrip::VerticalLineStrip(double width, double devicePixelRatio)
    : m_width(width), m_ratio(devicePixelRatio > 0 ? devicePixelRatio : 1)
{
}

void VerticalLineStrip::addLine(double x, double lineWidth, const QColor &color)
{
    m_lines.push_back({x, lineWidth, color});
}

QImage VerticalLineStrip::renderStrip() const
{
    const int pixels = std::max(1, int(std::ceil(m_width * m_ratio)));
    QImage strip(pixels, 1, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const Line &line : m_lines) {
        const double left = (line.x - line.width / 2) * m_ratio;
        // Taller than the strip, so that only the horizontal coverage varies.
        painter.fillRect(QRectF(left, -1, line.width * m_ratio, 3), line.color);
    }
    return strip;
}

void VerticalLineStrip::paint(QPainter &painter, double height) const
{
    if (isEmpty())
        return;
    const QImage strip = renderStrip();
    painter.drawImage(QRectF(0, 0, strip.width() / m_ratio, height), strip);
}

void VerticalLineStrip::paintDashed(QPainter &painter, double height, double on, double off) const
{
    if (isEmpty() || !(on > 0) || !(off >= 0))
        return;
    // One tile of two periods, so that a half-point period still starts on a
    // whole device pixel at ratios 1 and 2.
    const double period = on + off;
    const double tileHeight = 2 * period;
    const int tilePixels = std::max(1, int(std::lround(tileHeight * m_ratio)));
    // Opaque where a dash lies; the tile's bottom row starts a dash.
    const QImage strip = renderStrip();
    QImage mask(strip.width(), tilePixels, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        maskPainter.setPen(Qt::NoPen);
        maskPainter.setBrush(Qt::black);
        for (double dashBottom = 0; dashBottom < tileHeight; dashBottom += period) {
            const double top = tileHeight - (dashBottom + on);
            maskPainter.drawRect(QRectF(0, top * m_ratio, mask.width(), on * m_ratio));
        }
    }
    // The strip repeated down the tile, kept only where the dashes are.
    QImage tile(strip.width(), tilePixels, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    {
        QPainter tilePainter(&tile);
        tilePainter.drawImage(QRectF(0, 0, tile.width(), tilePixels), strip);
        tilePainter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        tilePainter.drawImage(0, 0, mask);
    }
    const double logicalWidth = strip.width() / m_ratio;
    for (double bottom = 0; bottom < height; bottom += tileHeight) {
        const double top = height - bottom - tileHeight;
        painter.drawImage(QRectF(0, top, logicalWidth, tileHeight), tile);
    }
}
