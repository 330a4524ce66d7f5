#include "pianoroll/BandedPainting.h"

#include <QImage>
#include <QPainter>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace bandedPainting {

namespace {

// Bands thinner than this, or with less work, cost more to set up than they save.
constexpr int shortestBand = 48;
constexpr qsizetype itemsWorthBands = 256;

std::atomic<int> mostBands{0}; // 0: the machine's cores
thread_local bool insideBand = false;

QThreadPool &painters()
{
    static QThreadPool pool; // only bands run on it, so none waits behind other work
    return pool;
}

// The image's rows `top` to `bottom` as an image of their own.
QImage rows(uchar *bits, const QImage &image, int top, int bottom)
{
    QImage band(bits + qsizetype(top) * image.bytesPerLine(), image.width(), bottom - top, image.bytesPerLine(),
                image.format());
    band.setDevicePixelRatio(image.devicePixelRatio());
    band.setDotsPerMeterX(image.dotsPerMeterX());
    band.setDotsPerMeterY(image.dotsPerMeterY());
    return band;
}

// The bands' first rows and, last, the image's height. Each band starts on a
// row that the painter's scale (the pixel ratio, as the painter rounds it)
// maps back exactly, so that its painter is shifted by whole pixels.
std::vector<int> wholePixelTops(const std::vector<int> &requested, int height, double scale)
{
    std::vector<int> tops{0};
    for (int top : requested) {
        while (top < height && (top / scale) * scale != top)
            ++top;
        if (top > tops.back() && top < height)
            tops.push_back(top);
    }
    tops.push_back(height);
    return tops;
}

struct Work {
    std::atomic<int> next{0};
    int count = 0;
    std::mutex mutex;
    std::condition_variable finished;
    int done = 0; // guarded by mutex
};

} // namespace

int bandCount(const QImage &image, qsizetype items)
{
    if (insideBand || items < itemsWorthBands)
        return 1;
    const int most = mostBands.load() > 0 ? mostBands.load() : QThread::idealThreadCount();
    return std::clamp(std::min(most, image.height() / shortestBand), 1, 16);
}

void setMostBands(int bands)
{
    mostBands = bands;
}

std::vector<int> evenWorkTops(const std::vector<double> &rowWork, int bands)
{
    double total = 0;
    for (const double work : rowWork)
        total += work;
    std::vector<int> tops{0};
    double sum = 0;
    double sumAtTop = 0;
    for (size_t row = 0; row < rowWork.size() && int(tops.size()) < bands; ++row) {
        // A band begins once the ones above hold their share, and not before
        // the band above has any work.
        if (sum >= total * double(tops.size()) / bands && sum > sumAtTop) {
            tops.push_back(int(row));
            sumAtTop = sum;
        }
        sum += rowWork[row];
    }
    return tops;
}

void paint(QImage &image, const std::vector<int> &requestedTops,
           const std::function<void(QPainter &, int top, int bottom)> &draw)
{
    if (image.height() <= 0)
        return;
    uchar *const bits = image.bits(); // detaches here, before any band is painted
    double scale = 1;
    {
        QImage probe = rows(bits, image, 0, 1);
        scale = QPainter(&probe).deviceTransform().m22();
    }
    const std::vector<int> tops = wholePixelTops(requestedTops, image.height(), scale);
    const auto paintBand = [&](int band) {
        const int top = tops[size_t(band)];
        const int bottom = tops[size_t(band) + 1];
        QImage part = rows(bits, image, top, bottom);
        QPainter painter(&part);
        painter.translate(0, -top / scale);
        const bool outer = insideBand;
        insideBand = true;
        draw(painter, top, bottom);
        insideBand = outer;
    };
    const int count = int(tops.size()) - 1;
    if (count == 1) {
        paintBand(0);
        return;
    }
    // Helpers that start after every band is taken find nothing to do and
    // never touch the image or the drawing, which may be gone by then.
    auto work = std::make_shared<Work>();
    work->count = count;
    const std::function<void(int)> paintOne = paintBand;
    const auto takeBands = [work, &paintOne] {
        for (int band; (band = work->next++) < work->count;) {
            paintOne(band);
            const std::lock_guard lock(work->mutex);
            if (++work->done == work->count)
                work->finished.notify_all();
        }
    };
    for (int helper = 1; helper < count; ++helper)
        painters().start(takeBands);
    takeBands();
    std::unique_lock lock(work->mutex);
    work->finished.wait(lock, [&] { return work->done == work->count; });
}

} // namespace bandedPainting
