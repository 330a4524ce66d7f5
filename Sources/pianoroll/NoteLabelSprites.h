#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QSizeF>
#include <QString>

class QPaintDevice;

// Pitch names as they appear on notes: bold monospaced white text with a soft
// dark shadow. A blurred shadow is costly to draw, so each label is rendered
// once per pitch, size and pixel ratio and reused; the roll's bands are
// painted on several threads at once and share them.
class NoteLabelSprites {
public:
    struct Sprite {
        QImage image;       // with its device pixel ratio set
        QSizeF textSize;    // the text's own width and line height, in points
        QPointF textOrigin; // top-left of the text's line box within the image, in points
    };

    // The label of `pitch` at font size `points`, for painting on `device`;
    // from any thread.
    Sprite sprite(int pitch, double points, const QPaintDevice *device);

private:
    struct Key {
        int pitch;
        int pointsTimes100;
        int ratioTimes100;
        int dpi;
        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &key, size_t seed)
    {
        return qHashMulti(seed, key.pitch, key.pointsTimes100, key.ratioTimes100, key.dpi);
    }
    QMutex mutex_;
    QHash<Key, Sprite> sprites_; // guarded by mutex_
};
