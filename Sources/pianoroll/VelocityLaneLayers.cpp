/*
 * Keeps one rendered picture of a scene and updates it by the least drawing that will do: none, a
 * move plus the exposed columns, the columns of changed notes, or everything. The two column
 * finders compare the new scene with the stored one and return one flag per device-pixel column.
 * An empty vector asks for a full drawing, while a vector without a set flag means the picture
 * already fits. The stored scene must describe the stored picture, so it is replaced only once the
 * pixels are up to date.
 */
#include "pianoroll/VelocityLaneLayers.h"

#include "pianoroll/ImageColumns.h"
#include "pianoroll/VelocityLaneGeometry.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Beyond this share of the columns, drawing everything is as quick.
constexpr double partialRedrawShare = 0.5;

// Points along each edge drawn again after a scroll: the lane's title at the
// left edge (7-point capitals, under 64 points wide) stays where it is, and
// stems and lines cut by an edge lie within a few points of it.
constexpr double edgeBand = 72;

// The device-pixel columns a note's stem and knob may touch, with a margin
// for the knob's outline and antialiasing: [first, end).
struct ColumnSpan {
    int first = 0;
    int end = 0;
};

// Rounds outward to whole device pixels: an extent of 10.3 to 18.1 points, margin included, gives
// [20, 37) at ratio 2. A note without a stem gives the empty span.
ColumnSpan columnsOf(const MIDINotePreview &note, const VelocityLaneScene &scene, double ratio, int columns)
{
    const LaneGeometry &geometry = scene.geometry;
    if (!velocityLaneGeometry::showsStem(note, geometry, scene.trimStart, scene.trimEnd))
        return {};
    const QRectF extent = velocityLaneGeometry::stemRect(geometry, note)
                              .united(velocityLaneGeometry::knobRect(geometry, note))
                              .adjusted(-2, 0, 2, 0);
    const double first = std::floor(extent.left() * ratio);
    const double end = std::ceil(extent.right() * ratio);
    // Clamped while still doubles, since converting a value beyond int's range is undefined. A
    // note wholly out of view ends up with an empty span at one edge.
    return {int(std::clamp(first, 0.0, double(columns))), int(std::clamp(end, 0.0, double(columns)))};
}

void mark(std::vector<bool> &columns, ColumnSpan span)
{
    std::fill(columns.begin() + span.first, columns.begin() + std::max(span.first, span.end), true);
}

// The selection is left out too, as changedColumns handles it note by note. The counts must match
// because the notes are then paired by index.
bool sameButNotes(const VelocityLaneScene &a, const VelocityLaneScene &b)
{
    return a.geometry == b.geometry && a.drawsContent == b.drawsContent && a.gridSubdivision == b.gridSubdivision
        && a.beats == b.beats && a.barStarts == b.barStarts && a.trimStart == b.trimStart
        && a.trimEnd == b.trimEnd && a.notes.size() == b.notes.size();
}

} // namespace

const QImage &VelocityLaneLayers::image(const VelocityLaneScene &scene, QSize size, double ratio)
{
    const QSize pixels(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio)));
    const bool kept = !image_.isNull() && image_.size() == pixels && image_.devicePixelRatio() == ratio;
    redrawnColumns_ = 0;
    if (kept && scene == scene_)
        return image_;
    std::vector<bool> columns = kept ? scrolledColumns(scene) : std::vector<bool>();
    // scrolledColumns moves the image only when it returns flags, so after an empty answer the
    // image still matches scene_ and can be compared for changed notes.
    if (kept && columns.empty())
        columns = changedColumns(scene, ratio);
    if (!columns.empty()) {
        redrawColumns(scene, columns, ratio);
    } else {
        if (image_.size() != pixels)
            image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        image_.setDevicePixelRatio(ratio);
        QPainter painter(&image_);
        velocityLaneDrawing::drawStaticLayers(painter, scene);
        redrawnColumns_ = pixels.width();
    }
    scene_ = scene;
    return image_;
}

std::vector<bool> VelocityLaneLayers::scrolledColumns(const VelocityLaneScene &scene)
{
    VelocityLaneScene unmoved = scene;
    // With the old view start put in, equality means that nothing but the view start differs.
    unmoved.geometry.axis.viewStart = scene_.geometry.axis.viewStart;
    if (!scene.drawsContent || !scene.geometry.canMapTime() || !(unmoved == scene_))
        return {};
    const int width = image_.width();
    // In device pixels, positive when the view start grew: 0.5 further on a span of 10 over 1000
    // columns gives 50.
    const double moved = (scene.geometry.axis.viewStart - scene_.geometry.axis.viewStart) * width
        / scene.geometry.axis.span();
    // The negated test also turns NaN away. A shift by part of a pixel would need resampling, so
    // it gets a full drawing.
    if (!(std::abs(moved) < width * partialRedrawShare) || std::abs(moved - std::round(moved)) > 1e-6)
        return {};
    const int pixels = int(std::lround(moved));
    moveImageColumns(image_, pixels);
    // What came into view, and the bands along both edges in the old picture
    // and the new.
    std::vector<bool> columns(size_t(width), false);
    const int band = int(std::ceil(edgeBand * image_.devicePixelRatio()));
    const auto markRange = [&](int from, int to) {
        mark(columns, {std::clamp(from, 0, width), std::clamp(to, 0, width)});
    };
    // Moved by 50 in 1000 columns, this marks 950 to 1000; moved by -50, it marks 0 to 50.
    markRange(pixels > 0 ? width - pixels : 0, pixels > 0 ? width : -pixels);
    // Shift 0 gives the bands of the new picture, -pixels the places where the old bands landed.
    // With 50 moved and a band of 72, the old ones lie at 0 to 22 and 878 to 950.
    for (const int shift : {0, -pixels}) {
        markRange(shift, shift + band);
        markRange(width - band + shift, width + shift);
    }
    return columns;
}

std::vector<bool> VelocityLaneLayers::changedColumns(const VelocityLaneScene &scene, double ratio) const
{
    if (!sameButNotes(scene, scene_) || !scene.drawsContent || !scene.geometry.canMapTime())
        return {};
    const int width = image_.width();
    std::vector<bool> columns(size_t(width), false);
    const bool selectionChanged = scene.selectedIDs != scene_.selectedIDs;
    QSet<QString> reselected;
    if (selectionChanged) {
        // Notes selected in just one of the two scenes: going from {a, b} to {b, c} leaves {a, c}.
        reselected = scene.selectedIDs - scene_.selectedIDs;
        reselected.unite(scene_.selectedIDs - scene.selectedIDs);
    }
    for (qsizetype i = 0; i < scene.notes.size(); ++i) {
        const MIDINotePreview &before = scene_.notes[i];
        const MIDINotePreview &after = scene.notes[i];
        const bool moved = !(before == after);
        if (!moved && !(selectionChanged && reselected.contains(after.id)))
            continue;
        // The old place is marked so that the former stem is erased, the new one so that the stem
        // appears.
        mark(columns, columnsOf(before, scene_, ratio, width));
        mark(columns, columnsOf(after, scene, ratio, width));
    }
    const auto changed = std::count(columns.begin(), columns.end(), true);
    if (changed > width * partialRedrawShare)
        return {};
    return columns; // none at all for a change no stem shows, such as of a note out of view
}

void VelocityLaneLayers::redrawColumns(const VelocityLaneScene &scene, const std::vector<bool> &columns,
                                       double ratio)
{
    const int width = image_.width();
    if (std::find(columns.begin(), columns.end(), true) == columns.end())
        return;
    // Only the notes that reach into a column drawn again, in their order.
    std::vector<int> changedBefore(size_t(width) + 1, 0); // changed columns left of each column
    // Running counts tell at once whether a span holds a changed column: flags 0, 1, 1, 0 give 0,
    // 0, 1, 2, 2, so [2, 4) does (2 > 1) and [3, 4) does not (2 = 2).
    for (int x = 0; x < width; ++x)
        changedBefore[size_t(x) + 1] = changedBefore[size_t(x)] + (columns[size_t(x)] ? 1 : 0);
    VelocityLaneScene touching = scene;
    touching.notes.clear();
    for (const MIDINotePreview &note : scene.notes) {
        const ColumnSpan span = columnsOf(note, scene, ratio, width);
        if (span.end > span.first && changedBefore[size_t(span.end)] > changedBefore[size_t(span.first)])
            touching.notes.append(note);
    }
    if (scratch_.size() != image_.size())
        scratch_ = QImage(image_.size(), QImage::Format_ARGB32_Premultiplied);
    // Set on each drawing, as a new QImage starts at ratio 1 and a kept one may carry an earlier
    // ratio.
    scratch_.setDevicePixelRatio(ratio);
    {
        // The scope ends the painter before the pixels are read. Columns outside the flags may
        // lack notes here, but they are not copied.
        QPainter painter(&scratch_);
        velocityLaneDrawing::drawStaticLayers(painter, touching);
    }
    for (int x = 0; x < width;) {
        if (!columns[size_t(x)]) {
            ++x;
            continue;
        }
        int end = x;
        // Neighbouring flagged columns form one run, so each row needs a single copy per run.
        while (end < width && columns[size_t(end)])
            ++end;
        const size_t bytes = size_t(end - x) * sizeof(QRgb);
        for (int y = 0; y < image_.height(); ++y)
            std::memcpy(image_.scanLine(y) + x * sizeof(QRgb), scratch_.constScanLine(y) + x * sizeof(QRgb), bytes);
        redrawnColumns_ += end - x;
        x = end;
    }
}
