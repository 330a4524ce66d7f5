#pragma once

#include "pianoroll/VelocityLaneDrawing.h"

#include <QImage>
#include <QSize>
#include <vector>

// The image of the velocity lane's still layers for the last scene painted.
// When only some notes changed (an edit, a drag, a new selection), only the
// device-pixel columns their stems and knobs touch, before and after, are
// drawn again, with only the notes reaching into those columns: the other
// notes and columns are kept. The kept image is the one a full drawing of
// the scene gives. A scene scrolled by whole device pixels moves the image
// and draws again only the columns that came into view and the bands along
// the edges.
class VelocityLaneLayers {
public:
    const QImage &image(const VelocityLaneScene &scene, QSize size, double ratio);

    // How many device-pixel columns the last call drew again; all of them
    // after a full drawing, none when the image was reused.
    int redrawnColumns() const { return redrawnColumns_; }

private:
    // The columns to draw again, or nothing when a full drawing is due.
    std::vector<bool> changedColumns(const VelocityLaneScene &scene, double ratio) const;
    // The columns to draw again after moving the image, or nothing.
    std::vector<bool> scrolledColumns(const VelocityLaneScene &scene);
    void redrawColumns(const VelocityLaneScene &scene, const std::vector<bool> &columns, double ratio);

    VelocityLaneScene scene_;
    QImage image_;
    QImage scratch_;
    int redrawnColumns_ = 0;
};
