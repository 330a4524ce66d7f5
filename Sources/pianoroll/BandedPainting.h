#pragma once

#include <QtGlobal>
#include <functional>
#include <vector>

class QImage;
class QPainter;

// Paints an image in horizontal bands at the same time, one thread a band.
// Each band is painted through a painter of its own on the image's own rows,
// shifted by whole device pixels, so that drawing whose pixels do not depend
// on where the device begins sees the picture exactly where one painter on
// the whole image would put it. The calling thread paints bands too and
// returns when all are painted; it never waits for a band that no thread has
// begun.
namespace bandedPainting {

// How many bands `items` pieces of work on an image this size are worth
// splitting into on this machine; 1 for little work, and inside a band.
int bandCount(const QImage &image, qsizetype items);

// At most this many bands from now on; the machine's cores by default.
void setMostBands(int bands);

// The first rows of `bands` bands that share out `rowWork` (the work in each
// of the image's rows) evenly; the first band starts at row 0.
std::vector<int> evenWorkTops(const std::vector<double> &rowWork, int bands);

// `draw` is called once a band, from several threads at once, with a painter
// whose world transform maps the image's coordinates onto the band, and the
// band's first row and the row after its last. `tops` holds each band's first
// row, ascending; a band may begin a row or two lower, on a row that the
// painter's scale maps to a whole pixel.
void paint(QImage &image, const std::vector<int> &tops,
           const std::function<void(QPainter &, int top, int bottom)> &draw);

} // namespace bandedPainting
