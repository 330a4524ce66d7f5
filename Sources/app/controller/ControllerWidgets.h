#pragma once

#include <QWidget>

// Shows or hides a fixed view once the window has placed it; a view not yet
// placed would otherwise open as a window of its own.
inline void setPlacedViewVisible(QWidget *view, bool shown)
{
    if (view && view->parentWidget())
        view->setVisible(shown);
}
