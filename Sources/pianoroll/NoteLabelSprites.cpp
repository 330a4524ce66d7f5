/*
 * Renders a pitch name as white text over a blurred black shadow and caches the finished image. A
 * lookup that misses draws the text into an alpha mask, blurs it, turns it into translucent black
 * and paints the text again on top. Layout is in points and the images are in device pixels, so
 * the pixel ratio enters both the image size and the blur radius. One mutex covers lookup,
 * rendering and insertion.
 */
#include "pianoroll/NoteLabelSprites.h"

#include "pianoroll/DrawingSupport.h"
#include "pianoroll/PitchNames.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double shadowBlurRadius = 1.4;
constexpr double shadowAlpha = 0.72;
constexpr double shadowDrop = 0.5; // points down the screen

// A Gaussian blur of an alpha mask, with a sigma of half the blur radius.
QImage blurredAlpha(const QImage &mask, double radiusPixels)
{
    // The floor keeps the division by sigma finite for a tiny radius. At a pixel ratio of 2 the
    // radius is 2.8, so sigma is 1.4, the reach is 5 and the kernel has 11 weights.
    const double sigma = std::max(radiusPixels / 2, 0.1);
    const int reach = std::max(1, int(std::ceil(3 * sigma)));
    std::vector<double> kernel(size_t(2 * reach + 1));
    double sum = 0;
    for (int i = -reach; i <= reach; ++i) {
        kernel[size_t(i + reach)] = std::exp(-(i * i) / (2 * sigma * sigma));
        sum += kernel[size_t(i + reach)];
    }
    // With weights summing to 1, a wide opaque area stays at 255 instead of brightening or fading.
    for (double &weight : kernel)
        weight /= sum;

    const int w = mask.width();
    const int h = mask.height();
    // The blur runs along rows, then columns. The first pass stays in doubles so that rounding
    // happens once, and pixels beyond the edge count as transparent.
    std::vector<double> pass(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        const uchar *row = mask.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            double value = 0;
            for (int i = -reach; i <= reach; ++i) {
                const int sx = x + i;
                if (sx >= 0 && sx < w)
                    value += kernel[size_t(i + reach)] * row[sx];
            }
            pass[size_t(y) * size_t(w) + size_t(x)] = value;
        }
    }
    QImage result(w, h, QImage::Format_Alpha8);
    for (int y = 0; y < h; ++y) {
        uchar *row = result.scanLine(y);
        for (int x = 0; x < w; ++x) {
            double value = 0;
            for (int i = -reach; i <= reach; ++i) {
                const int sy = y + i;
                if (sy >= 0 && sy < h)
                    value += kernel[size_t(i + reach)] * pass[size_t(sy) * size_t(w) + size_t(x)];
            }
            row[x] = uchar(std::clamp(std::lround(value), 0L, 255L));
        }
    }
    return result;
}

} // namespace

NoteLabelSprites::Sprite NoteLabelSprites::sprite(int pitch, double points, const QPaintDevice *device)
{
    const double ratio = device ? device->devicePixelRatioF() : 1;
    const int dpi = device ? device->logicalDpiY() : 72;
    // Hundredths make the key exact to compare: 8.5 points becomes 850.
    const Key key{pitch, int(std::lround(points * 100)), int(std::lround(ratio * 100)), dpi};
    // Held while rendering too, so a thread waiting for the same label finds it finished.
    const QMutexLocker lock(&mutex_);
    if (const auto found = sprites_.constFind(key); found != sprites_.constEnd())
        return *found;

    const QString text = pitchNames::noteName(pitch);
    const QFont font = drawingSupport::viewFont(points, QFont::Bold, true, device);
    const QFontMetricsF metrics(font, device);
    Sprite sprite;
    sprite.textSize = QSizeF(metrics.horizontalAdvance(text), metrics.height());
    // Room for the shadow on each side: 2.8 + 0.5 rounds up to 4 points.
    const double margin = std::ceil(shadowBlurRadius * 2 + shadowDrop);
    sprite.textOrigin = QPointF(margin, margin);
    const QSize pixels(int(std::ceil((sprite.textSize.width() + 2 * margin) * ratio)),
                       int(std::ceil((sprite.textSize.height() + 2 * margin) * ratio)));

    // The image takes the device's resolution so that the text matches the metrics measured above;
    // 72 dpi is 2835 dots per metre. drawText places the baseline, hence the ascent.
    const auto paintText = [&](QImage &image, QPointF offset, const QColor &color) {
        image.setDevicePixelRatio(ratio);
        image.setDotsPerMeterX(device ? int(std::lround(device->logicalDpiX() / 0.0254)) : 2835);
        image.setDotsPerMeterY(device ? int(std::lround(dpi / 0.0254)) : 2835);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(sprite.textOrigin + offset + QPointF(0, metrics.ascent()), text);
    };

    QImage mask(pixels, QImage::Format_Alpha8);
    mask.fill(0);
    paintText(mask, QPointF(0, shadowDrop), Qt::black);
    const QImage shadow = blurredAlpha(mask, shadowBlurRadius * ratio);

    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = 0; y < image.height(); ++y) {
        const uchar *alpha = shadow.constScanLine(y);
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        // Black has zero colour channels at any alpha, so these pixels are already premultiplied.
        // Full coverage gives 255 * 0.72, rounded to 184.
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgba(0, 0, 0, int(std::lround(alpha[x] * shadowAlpha)));
    }
    paintText(image, QPointF(0, 0), QColor::fromRgbF(1, 1, 1, 0.94f));
    sprite.image = image;
    sprites_.insert(key, sprite);
    return sprite;
}
