#pragma once

#include <QImage>
#include <QPainter>
#include <QSize>
#include <cmath>

// The image of the last painted scene of a view. Two equal scenes paint the
// same pixels, so the image is drawn again only when the scene, the size or
// the pixel ratio changed.
template <typename Scene>
class SceneImage {
public:
    template <typename Draw>
    const QImage &image(const Scene &scene, QSize size, double ratio, Draw draw)
    {
        const QSize pixels(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio)));
        if (!image_.isNull() && image_.size() == pixels && image_.devicePixelRatio() == ratio && scene == scene_)
            return image_;
        if (image_.size() != pixels)
            image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        image_.setDevicePixelRatio(ratio);
        QPainter painter(&image_);
        draw(painter, scene);
        painter.end();
        scene_ = scene;
        return image_;
    }

private:
    Scene scene_;
    QImage image_;
};
