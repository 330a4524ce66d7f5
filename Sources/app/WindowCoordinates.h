#pragma once

#include <QPointF>
#include <QWidget>

// The handles measure drags in window coordinates that grow upward. Qt's grow
// downward; this is the one place that turns one into the other.
inline double windowYUp(const QWidget &widget, const QPointF &scenePosition)
{
    return widget.window()->height() - scenePosition.y();
}
