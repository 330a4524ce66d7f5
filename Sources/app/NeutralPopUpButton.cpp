/*
 * Paints a combo box by hand in place of the style's look: first the filled and outlined panel,
 * then the current text, then the two chevrons. The list and the selection remain those of
 * QComboBox.
 */
#include "app/NeutralPopUpButton.h"

#include "app/DarkLook.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double textInset = 8;
constexpr double chevronSpace = 22;

} // namespace

NeutralPopUpButton::NeutralPopUpButton(const QRect &frame, QWidget *parent) : QComboBox(parent)
{
    setGeometry(frame);
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
}

// For a size of 100 by 24 the centre is (89, 12): the upper chevron runs (86, 10), (89, 7), (92,
// 10) and the lower one (86, 14), (89, 17), (92, 14).
std::pair<QPolygonF, QPolygonF> NeutralPopUpButton::chevrons(const QSizeF &size)
{
    const double x = size.width() - 11;
    const double y = size.height() / 2;
    return {QPolygonF({{x - 3, y - 2}, {x, y - 5}, {x + 3, y - 2}}),
            QPolygonF({{x - 3, y + 2}, {x, y + 5}, {x + 3, y + 2}})};
}

void NeutralPopUpButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    constexpr double borderWidth = 0.7;
    QPainterPath panel;
    // A stroke is centred on its path, so the path is moved in by half the line width to keep the
    // border from being cut off at the widget's edge.
    const QRectF bounds = QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    panel.addRoundedRect(bounds, 4, 4);
    painter.fillPath(panel, DarkLook::panelBackground());
    painter.setPen(QPen(DarkLook::white(0.36, 0.72), borderWidth));
    painter.drawPath(panel);

    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    const QRectF textBox = QRectF(rect()).adjusted(textInset, 0, -chevronSpace, 0);
    // Text gets the width less 8 and 22, so a button 120 wide elides at 90.
    const QString shown = fontMetrics().elidedText(currentText(), Qt::ElideRight, int(textBox.width()));
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);

    painter.setPen(QPen(DarkLook::white(0.78), 1.25, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const auto [up, down] = chevrons(size());
    painter.drawPolyline(up);
    painter.drawPolyline(down);
}
