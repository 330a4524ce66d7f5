/*
 * Scales a value while the knob is dragged and paints the knob. A press records the pointer's
 * height and the current value; each move works out the new value from those two, stores it,
 * reports it through onChange and then puts it in the tool tip. Subclasses supply the limits, the
 * tool-tip text and the glyph, which is painted last, over the shared body.
 */
#include "app/KnobHandle.h"

#include "app/DarkLook.h"
#include "app/WindowCoordinates.h"
#include "model/NumericConversion.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr double pointsPerDoubling = 55;

// Cuts out the placeholder with the space before it and the sign after it, so "Waveform gain %1× ·
// drag up or down" becomes "Waveform gain · drag up or down". A template written without exactly
// that piece comes back unchanged.
QString withoutValue(QString toolTipTemplate)
{
    return toolTipTemplate.replace(QStringLiteral(" %1×"), QString());
}

} // namespace

KnobHandle::KnobHandle(Limits limits, QString toolTipTemplate, QWidget *parent)
    : QWidget(parent), limits(limits), toolTipTemplate(std::move(toolTipTemplate))
{
    // `this->` matters here: the parameter of the same name has already been moved from.
    setToolTip(withoutValue(this->toolTipTemplate));
}

// From 1, a rise of 55 gives 2, a rise of 110 gives 4 and a fall of 55 gives 0.5, before the
// limits apply.
double KnobHandle::valueAfterDrag(double originValue, double risePoints, Limits limits)
{
    const double scaled = originValue * std::pow(2.0, risePoints / pointsPerDoubling);
    return numeric::limitBetween(scaled, limits.lower, limits.upper);
}

void KnobHandle::mousePressEvent(QMouseEvent *event)
{
    dragOriginY = windowYUp(*this, event->scenePosition());
    dragOriginValue = value;
}

void KnobHandle::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const double y = windowYUp(*this, event->scenePosition());
    // The distance is taken from the press, not from the previous move, so rounding and overshoot
    // do not build up: back at the starting height, the value is the starting value again.
    value = valueAfterDrag(dragOriginValue, y - dragOriginY, limits);
    if (onChange)
        onChange(value);
    setToolTip(toolTipTemplate.arg(value, 0, 'f', 1));
}

void KnobHandle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset of 1 leaves room for the outline, which is centred on the path's edge.
    const QRectF knob = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath path;
    path.addRoundedRect(knob, 3, 3);
    QLinearGradient gradient(knob.topLeft(), knob.bottomLeft());
    gradient.setColorAt(0, DarkLook::white(0.29, 0.96));
    gradient.setColorAt(1, DarkLook::white(0.12, 0.98));
    painter.fillPath(path, gradient);
    painter.setPen(QPen(DarkLook::white(0.48, 0.8), 0.8));
    painter.drawPath(path);
    drawGlyph(painter, QRectF(rect()).center());
}

WaveformGainHandle::WaveformGainHandle(QWidget *parent)
    : KnobHandle({0.5, 8}, QStringLiteral("Waveform gain %1× · drag up or down"), parent)
{
}

void WaveformGainHandle::drawGlyph(QPainter &painter, QPointF centre) const
{
    // The two tables pair up by index, one bar to each entry, so both must keep as many entries as
    // the loop has turns.
    static constexpr double offsets[] = {-7, -5, -3, -1, 1, 3, 5, 7};
    static constexpr double halfHeights[] = {0.5, 1.5, 3, 1.5, 3.5, 2, 1, 0.5};
    painter.setPen(QPen(DarkLook::white(0.88, 0.95), 1.15, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 8; ++i) {
        const double x = centre.x() + offsets[i];
        painter.drawLine(QPointF(x, centre.y() - halfHeights[i]), QPointF(x, centre.y() + halfHeights[i]));
    }
}

PianoRollZoomHandle::PianoRollZoomHandle(QWidget *parent)
    : KnobHandle({0.55, 3}, QStringLiteral("MIDI note vertical zoom %1× · drag up or down"), parent)
{
}

void PianoRollZoomHandle::drawGlyph(QPainter &painter, QPointF centre) const
{
    painter.setPen(QPen(DarkLook::white(0.9, 0.95), 1));
    for (double dy : {-6.0, -2.0, 2.0, 6.0})
        painter.drawLine(QPointF(centre.x() - 6, centre.y() + dy), QPointF(centre.x() + 6, centre.y() + dy));
}
