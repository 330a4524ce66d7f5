/*
 * Draws text, captions, bars and discs for the controller lanes, taking y-up lane positions and
 * converting them to the screen. RoundShapes keeps a reference to its painter, which must outlive
 * it, and settles at construction whether bars go through a raster or through QPainter. Discs take
 * neither path: they are copied from one sprite store shared by all instances, which lasts as long
 * as the program.
 */
#include "pianoroll/LaneDrawing.h"

#include "pianoroll/DrawingSupport.h"
#include "pianoroll/NotePalette.h"
#include "pianoroll/PianoRollGeometry.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <cmath>

namespace laneDrawing {

void drawTextAt(QPainter &painter, const LaneGeometry &geometry, QPointF origin, const QString &text,
                const QFont &font, const QColor &color)
{
    // The roll's text placement reads nothing of its geometry but the height.
    PianoRollGeometry frame;
    frame.height = geometry.height;
    drawingSupport::drawTextAt(painter, frame, origin, text, font, color);
}

void drawTitle(QPainter &painter, const LaneGeometry &geometry, const QString &title)
{
    QFont font = drawingSupport::viewFont(7, QFont::DemiBold, false, painter.device());
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
    drawTextAt(painter, geometry, QPointF(5, geometry.height - 13), title, font, notePalette::white(0.58, 0.9));
}

namespace {

// Premultiplied images of a disc, by colours, size and quarter-pixel offset.
class DiscSprites {
public:
    // The returned reference points into the hash, where a later insertion can invalidate it, so
    // it has to be used before the next call, as drawDisc does.
    const QImage &sprite(const QColor &fill, const QColor &outline, double outlineWidth, double size, double ratio,
                         int phaseX, int phaseY)
    {
        // Fractions are rounded to hundredths so that tiny differences share an entry: sizes 6 and
        // 6.004 both become 600, and whichever was drawn first serves both.
        const Key key{fill.rgba(), outline.rgba(), int(std::lround(outlineWidth * 100)),
                      int(std::lround(size * 100)), int(std::lround(ratio * 100)), phaseX, phaseY};
        auto found = sprites_.constFind(key);
        if (found != sprites_.cend())
            return *found;
        // The two extra pixels hold the one-pixel margin and the phase. A disc of size 6 without
        // outline at ratio 2 gets 14 pixels, and at phase 3 it spans 1.75 to 13.75.
        const int pixels = int(std::ceil((size + outlineWidth) * ratio)) + 2;
        QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(fill);
        if (outlineWidth > 0)
            painter.setPen(drawingSupport::flatPen(outline, outlineWidth * ratio));
        else
            painter.setPen(Qt::NoPen);
        const double margin = 1 + outlineWidth * ratio / 2;
        painter.drawEllipse(QRectF(margin + phaseX / 4.0, margin + phaseY / 4.0, size * ratio, size * ratio));
        painter.end();
        // Set only after painting, because a painter on the image would otherwise scale by the
        // ratio, and the sizes above are already in device pixels.
        image.setDevicePixelRatio(ratio);
        return *sprites_.insert(key, image);
    }

private:
    struct Key {
        QRgb fill;
        QRgb outline;
        int outlineWidth;
        int size;
        int ratio;
        int phaseX;
        int phaseY;
        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &key, size_t seed)
    {
        return qHashMulti(seed, key.fill, key.outline, key.outlineWidth, key.size, key.ratio, key.phaseX, key.phaseY);
    }
    QHash<Key, QImage> sprites_;
};

DiscSprites &discSprites()
{
    static DiscSprites sprites; // main thread only, like all painting
    return sprites;
}

} // namespace

RoundShapes::RoundShapes(QPainter &painter)
    : painter_(painter), raster_(NoteBodyRaster::forPainter(painter)), ratio_(drawingSupport::devicePixelRatio(painter))
{
    painter_.setRenderHint(QPainter::Antialiasing);
}

void RoundShapes::drawBar(const LaneGeometry &geometry, const QRectF &rect, double radius, const QColor &fill)
{
    const QRectF onScreen = geometry.toScreen(rect);
    const double corner = onScreen.width() * ratio_ < 3 ? 0 : radius;
    if (raster_) {
        raster_->drawBody(onScreen, corner, {qPremultiply(fill.rgba()), 0, 0});
        return;
    }
    painter_.setBrush(fill);
    painter_.setPen(Qt::NoPen);
    painter_.drawRoundedRect(onScreen, corner, corner);
}

void RoundShapes::drawDisc(const LaneGeometry &geometry, const QRectF &square, const QColor &fill,
                           const QColor &outline, double outlineWidth)
{
    const QRectF onScreen = geometry.toScreen(square);
    // Has to match the margin used in sprite(), or the discs land beside their squares.
    const double margin = 1 + outlineWidth * ratio_ / 2;
    // The sprite's disc starts `margin` pixels into it, plus the phase.
    const double left = onScreen.left() * ratio_ - margin;
    const double top = onScreen.top() * ratio_ - margin;
    const double wholeLeft = std::floor(left);
    const double wholeTop = std::floor(top);
    // Rounds the fraction to quarters: 10.3 becomes pixel 10 with phase 1. A fraction of 0.9 would
    // round to 4, a whole pixel, and is held at 3 so that only four phases exist per direction.
    const int phaseX = std::min(int(std::lround((left - wholeLeft) * 4)), 3);
    const int phaseY = std::min(int(std::lround((top - wholeTop) * 4)), 3);
    const QImage &sprite = discSprites().sprite(fill, outline, outlineWidth, square.width(), ratio_, phaseX, phaseY);
    // The position is a whole number of device pixels turned back into points, so the fraction is
    // carried by the sprite's phase alone.
    painter_.drawImage(QPointF(wholeLeft / ratio_, wholeTop / ratio_), sprite);
}

} // namespace laneDrawing
