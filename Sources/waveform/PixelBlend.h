#pragma once

#include <QRgb>
#include <QtGlobal>

// Source-over blending of premultiplied ARGB32 pixels in 8-bit integer
// arithmetic. The run functions blend many pixels at once (four at a time with
// SSE2 where the compiler offers it) and give exactly the bytes of the
// one-pixel forms.
namespace pixelblend {

// Each 8-bit channel of x times a / 255, rounded.
inline QRgb byteMultiply(QRgb x, uint a)
{
    uint t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080);
    x &= 0xff00ff00;
    return x | t;
}

// A premultiplied source pixel over `pixel`.
inline void blendOver(QRgb &pixel, QRgb source)
{
    pixel = source + byteMultiply(pixel, 255u - qAlpha(source));
}

// A premultiplied source pixel at coverage scale / 255 over `pixel`.
inline void blendCovered(QRgb &pixel, QRgb source, uint scale)
{
    blendOver(pixel, byteMultiply(source, scale));
}

// Library code built for AVX (Qt's raster fills among it) may leave the upper
// halves of the vector registers in use, which makes every later SSE
// instruction wait on them on some processors: the blending here ran at less
// than half speed after such a fill. Clearing them first avoids that.
void clearUpperVectorHalves();

// One source over `count` pixels.
void blendRun(QRgb *line, int count, QRgb source);
// sources[c] over line[c] for every c below `count`.
void blendEach(QRgb *line, const QRgb *sources, int count);
// One source over line[c] wherever first[c] <= row < end[c].
void blendWhereRowInside(QRgb *line, int count, QRgb source, int row, const int *first, const int *end);

} // namespace pixelblend
