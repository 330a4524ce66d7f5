#pragma once

#include <QImage>
#include <cstdlib>
#include <cstring>

// Moves every row of an image `pixels` columns to the left (right when
// negative); the columns left behind keep what they held.
inline void moveImageColumns(QImage &image, int pixels)
{
    const int kept = image.width() - std::abs(pixels);
    if (kept <= 0)
        return;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        if (pixels > 0)
            std::memmove(line, line + pixels, size_t(kept) * sizeof(QRgb));
        else
            std::memmove(line - pixels, line, size_t(kept) * sizeof(QRgb));
    }
}
