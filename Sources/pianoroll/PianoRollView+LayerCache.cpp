// The image of the roll's still layers. A scene that differs from the painted
// one only in where the view starts moves the image by whole device pixels and
// paints only the columns that came into view and the bands along the edges;
// one that differs only in its notes or their selection paints only the
// columns of the notes that changed. Those columns are painted on an image of
// their own, through the same drawing, so that the result is the picture a
// whole pass paints.
#include "pianoroll/PianoRollView.h"

#include "pianoroll/ImageColumns.h"
#include "pianoroll/PianoRollDrawing.h"

#include <QHash>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct ColumnRange {
    int from;
    int to; // exclusive
};

// The ranges, clipped to [0, width), sorted and merged where they touch.
std::vector<ColumnRange> merged(std::vector<ColumnRange> ranges, int width)
{
    std::vector<ColumnRange> result;
    for (ColumnRange &range : ranges) {
        range.from = std::max(range.from, 0);
        range.to = std::min(range.to, width);
    }
    std::sort(ranges.begin(), ranges.end(), [](ColumnRange a, ColumnRange b) { return a.from < b.from; });
    for (const ColumnRange &range : ranges) {
        if (range.from >= range.to)
            continue;
        if (!result.empty() && range.from <= result.back().to)
            result.back().to = std::max(result.back().to, range.to);
        else
            result.push_back(range);
    }
    return result;
}

} // namespace

const QImage &PianoRollView::staticLayers(const PianoRollScene &scene)
{
    const double ratio = devicePixelRatioF();
    const QSize pixels(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
    const bool sameImage = !staticLayers_.isNull() && staticLayers_.size() == pixels
        && staticLayers_.devicePixelRatio() == ratio;
    if (sameImage && scene == paintedScene_)
        return staticLayers_;

    std::optional<QList<QPair<int, int>>> edited;
    if (const std::optional<int> moved = sameImage ? scrolledPixels(scene) : std::nullopt) {
        scrollStaticLayers(scene, *moved);
    } else if (sameImage && (edited = editedColumns(scene))) {
        for (const auto &[from, to] : *edited)
            repaintColumns(scene, from, to);
    } else {
        if (staticLayers_.size() != pixels)
            staticLayers_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        staticLayers_.setDevicePixelRatio(ratio);
        QPainter painter(&staticLayers_);
        pianoRollDrawing::drawStaticLayers(painter, scene);
    }
    paintedScene_ = scene;
    return staticLayers_;
}

namespace {

// Whether the two scenes may differ only in where their pictures are the
// same away from the edges, or away from changed notes: no captions, no
// keyboard legend, no marquee.
bool columnsAreIndependent(const PianoRollScene &scene)
{
    return scene.hasAnalysis && !scene.orderedNotes.isEmpty() && !scene.showsKeyboardLegend && !scene.marqueeStart
        && !scene.marqueeCurrent && scene.geometry.canMapTime();
}

} // namespace

// The device-pixel columns that the notes added, removed, changed or
// (de)selected since the painted scene cover, when that is all that changed
// and they cover less than half the roll; absent otherwise.
std::optional<QList<QPair<int, int>>> PianoRollView::editedColumns(const PianoRollScene &scene) const
{
    if (!columnsAreIndependent(scene) || !columnsAreIndependent(paintedScene_))
        return std::nullopt;
    PianoRollScene unedited = scene;
    unedited.orderedNotes = paintedScene_.orderedNotes;
    unedited.prefixMaxEnds = paintedScene_.prefixMaxEnds;
    unedited.selectedIDs = paintedScene_.selectedIDs;
    if (!(unedited == paintedScene_))
        return std::nullopt;

    const QList<MIDINotePreview> &before = paintedScene_.orderedNotes;
    QHash<QString, qsizetype> beforeIndex;
    beforeIndex.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        beforeIndex.insert(before[i].id, i);
    if (beforeIndex.size() != before.size())
        return std::nullopt; // shared ids: changes cannot be told apart
    const int width = staticLayers_.width();
    const double ratio = staticLayers_.devicePixelRatio();
    const PianoRollGeometry &geometry = scene.geometry;
    std::vector<ColumnRange> ranges;
    const auto cover = [&](const MIDINotePreview &note) {
        // Everything a note paints lies within a pixel or two of its span.
        const double from = std::max(geometry.xForTime(note.start) - 3, -1.0);
        const double to = std::min(geometry.xForTime(note.end) + 3, geometry.width() + 1);
        if (from < to)
            ranges.push_back({int(std::floor(from * ratio)), int(std::ceil(to * ratio))});
    };
    std::vector<bool> matched(size_t(before.size()), false);
    for (const MIDINotePreview &note : scene.orderedNotes) {
        const qsizetype old = beforeIndex.value(note.id, -1);
        if (old < 0) {
            cover(note);
            continue;
        }
        matched[size_t(old)] = true;
        if (!(before[old] == note)
            || paintedScene_.selectedIDs.contains(note.id) != scene.selectedIDs.contains(note.id)) {
            cover(note);
            cover(before[old]);
        }
    }
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (!matched[size_t(i)])
            cover(before[i]);
    }
    QList<QPair<int, int>> columns;
    int covered = 0;
    for (const ColumnRange &range : merged(std::move(ranges), width)) {
        columns.append({range.from, range.to});
        covered += range.to - range.from;
    }
    if (covered * 2 > width)
        return std::nullopt;
    return columns;
}

// How many device pixels the picture moved left, when `scene` is the painted
// scene scrolled and its picture is the old one moved; absent otherwise.
std::optional<int> PianoRollView::scrolledPixels(const PianoRollScene &scene) const
{
    // The captions, the keyboard legend and the marquee stay where they are.
    if (!columnsAreIndependent(scene))
        return std::nullopt;
    PianoRollScene unmoved = scene;
    unmoved.geometry.axis.viewStart = paintedScene_.geometry.axis.viewStart;
    if (!(unmoved == paintedScene_))
        return std::nullopt;
    const double pixelsPerSecond = staticLayers_.width() / scene.geometry.visibleDuration();
    const double moved = (scene.geometry.visibleStart() - paintedScene_.geometry.visibleStart()) * pixelsPerSecond;
    if (!(std::abs(moved) < staticLayers_.width()) || std::abs(moved - std::round(moved)) > 1e-6)
        return std::nullopt;
    return int(std::lround(moved));
}

void PianoRollView::scrollStaticLayers(const PianoRollScene &scene, int pixels)
{
    moveImageColumns(staticLayers_, pixels);
    const int width = staticLayers_.width();
    const double ratio = staticLayers_.devicePixelRatio();
    const int band = int(std::ceil(pianoRollDrawing::edgeDependentBand * ratio));
    // What came into view, and the edge bands of the old picture and the new.
    std::vector<ColumnRange> ranges{pixels > 0 ? ColumnRange{width - pixels, width} : ColumnRange{0, -pixels},
                                    {0, band},
                                    {width - band, width},
                                    {-pixels, band - pixels},
                                    {width - band - pixels, width - pixels}};
    for (const ColumnRange &range : merged(std::move(ranges), width))
        repaintColumns(scene, range.from, range.to);
}

void PianoRollView::repaintColumns(const PianoRollScene &scene, int fromPixel, int toPixel)
{
    const double ratio = staticLayers_.devicePixelRatio();
    QImage columns(toPixel - fromPixel, staticLayers_.height(), QImage::Format_ARGB32_Premultiplied);
    columns.setDevicePixelRatio(ratio);
    {
        QPainter painter(&columns);
        painter.translate(-fromPixel / ratio, 0);
        pianoRollDrawing::drawStaticLayers(painter, scene, {fromPixel / ratio, toPixel / ratio});
    }
    for (int y = 0; y < columns.height(); ++y)
        std::memcpy(staticLayers_.scanLine(y) + size_t(fromPixel) * sizeof(QRgb), columns.constScanLine(y),
                    size_t(columns.width()) * sizeof(QRgb));
}
