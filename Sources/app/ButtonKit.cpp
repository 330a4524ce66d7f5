/*
 * Paints a button's glyph and caption and switches a button between its on and off look. The
 * setters store their value and schedule a repaint, and the paint handlers later read the stored
 * state together, so several changes in a row can share one paint. setToggleAppearance finds out
 * at run time which button class the sender is.
 */
#include "app/ButtonKit.h"

#include "app/DarkLook.h"
#include "app/SidebarToggleButton.h"
#include "app/ToolButton.h"

#include <QPainter>

const QColor &ButtonKit::violet()
{
    static const QColor colour = DarkLook::accent();
    return colour;
}

QColor ButtonKit::labelColor()
{
    return DarkLook::white(1, 0.85);
}

QFont ButtonKit::systemFont(double pixelSize, QFont::Weight weight)
{
    QFont font;
    // QFont accepts only pixel sizes above zero, so a size that rounds lower becomes 1: 0.3 gives
    // 1, while 11.5 gives 12.
    font.setPixelSize(std::max(1, qRound(pixelSize)));
    font.setWeight(weight);
    return font;
}

ButtonGlyphView::ButtonGlyphView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ButtonGlyphView::setSymbol(const QString &name, const QString &description, double pointSize,
                                Symbols::Weight weight)
{
    symbolName_ = name;
    pointSize_ = pointSize;
    weight_ = weight;
    // An unknown symbol draws nothing, so its description is dropped too and assistive tools get
    // no name for an empty view.
    setAccessibleName(Symbols::isKnown(name) ? description : QString());
    update();
}

void ButtonGlyphView::setTint(const QColor &tint)
{
    // Setting the same tint again costs no repaint.
    if (tint_ == tint)
        return;
    tint_ = tint;
    update();
}

void ButtonGlyphView::setContentOpacity(double opacity)
{
    contentOpacity_ = opacity;
    update();
}

void ButtonGlyphView::paintEvent(QPaintEvent *)
{
    if (!hasImage())
        return;
    QPainter painter(this);
    painter.setOpacity(contentOpacity_);
    // The symbol is scaled down to fit the view, never up past its point size.
    const double side = std::min({double(width()), double(height()), pointSize_ * 1.15});
    // At 17 points the largest side is 19.55, so a view of 30 by 16 gets a square of 16, centred.
    QRectF box(0, 0, side, side);
    box.moveCenter(QRectF(rect()).center());
    Symbols::draw(painter, symbolName_, box, tint_, weight_);
}

ButtonCaptionField::ButtonCaptionField(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ButtonCaptionField::setText(const QString &text)
{
    text_ = text;
    // The size hint follows the text, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void ButtonCaptionField::setTextColor(const QColor &color)
{
    if (textColor_ == color)
        return;
    textColor_ = color;
    update();
}

void ButtonCaptionField::setContentOpacity(double opacity)
{
    contentOpacity_ = opacity;
    update();
}

QSize ButtonCaptionField::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text_), metrics.height()};
}

void ButtonCaptionField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(contentOpacity_);
    painter.setPen(textColor_);
    const QString shown = fontMetrics().elidedText(text_, Qt::ElideRight, width());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, shown);
}

void setToggleAppearance(QObject *sender, bool active)
{
    if (auto *tool = qobject_cast<ToolButton *>(sender)) {
        tool->setChecked(active);
        tool->activeAppearance = active;
        tool->updateSurface();
    } else if (auto *toggle = qobject_cast<SidebarToggleButton *>(sender)) {
        toggle->setActiveAppearance(active);
    }
}
