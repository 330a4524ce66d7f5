/*
 * Sends synthetic mouse events to a widget and checks the colours of grabbed images, both in
 * coordinates whose y grows upward from the bottom edge. click and drag are built on sendMouse,
 * while over works out a blended colour that near can compare with the pixel from pixelAt.
 */
#pragma once

#include <QApplication>
#include <QColor>
#include <QMouseEvent>
#include <QWidget>
#include <cstdlib>

// Mouse events at a point of a lane given in its y-up coordinates, with the
// screen position Qt would give them.
inline void sendMouse(QWidget &widget, QEvent::Type type, QPointF upward, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // In a widget 100 high, an upward y of 30 is the local y 70.
    const QPointF local(upward.x(), widget.height() - upward.y());
    const QPointF global = widget.mapToGlobal(local);
    // As in Qt, a release reports no button still held, and a move names no causing button but
    // does list the held one, so moves sent here count as dragging.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : button, buttons, modifiers);
    QApplication::sendEvent(&widget, &event);
}

inline void click(QWidget &widget, QPointF upward, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    sendMouse(widget, QEvent::MouseButtonPress, upward, Qt::LeftButton, modifiers);
    sendMouse(widget, QEvent::MouseButtonRelease, upward, Qt::LeftButton, modifiers);
}

inline void drag(QWidget &widget, QPointF from, QList<QPointF> through)
{
    sendMouse(widget, QEvent::MouseButtonPress, from);
    for (const QPointF &point : through)
        sendMouse(widget, QEvent::MouseMove, point);
    // With no points to pass through, the release falls on the press position.
    sendMouse(widget, QEvent::MouseButtonRelease, through.isEmpty() ? from : through.last());
}

// The pixel at a y-up point of a grabbed image.
inline QColor pixelAt(const QImage &image, double x, double upwardY)
{
    // An upwardY of 0 would give the row just past the last one, so it must be above 0: at height
    // 100, 0.5 gives row 99.
    return image.pixelColor(int(x), int(image.height() - upwardY));
}

inline QColor over(const QColor &top, double alpha, const QColor &bottom)
{
    return QColor::fromRgbF(float(top.redF() * alpha + bottom.redF() * (1 - alpha)),
                            float(top.greenF() * alpha + bottom.greenF() * (1 - alpha)),
                            float(top.blueF() * alpha + bottom.blueF() * (1 - alpha)));
}

inline bool near(const QColor &actual, const QColor &expected, int tolerance = 3)
{
    // The tolerance is inclusive and applies per channel; alpha is not compared.
    return std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance;
}
