/*
 * A checkable button that paints its own rounded background and leaves the symbol and caption to
 * two child views. setActiveAppearance() alone chooses the look: it sets the checked state, fills
 * look_, passes the tints to the children and requests the repaint that reads look_. The children
 * are placed by hand, so layOutContent() runs after each change of size or label. A click flips
 * only the checked state before the action runs; the colours wait for a call to
 * setActiveAppearance().
 */
#include "app/SidebarToggleButton.h"

#include "app/DarkLook.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double cornerRadius = 7;
constexpr double glyphSide = 17;

} // namespace

SidebarToggleButton::SidebarToggleButton(const QString &symbolName, const QString &label, const QString &toolTip,
                                         Action action, QWidget *parent)
    : QAbstractButton(parent),
      glyph(new ButtonGlyphView(this)),
      caption(new ButtonCaptionField(this)),
      drawerLabel_(label),
      action_(std::move(action))
{
    // Uses clicked, which setChecked() does not emit, so an action may call setActiveAppearance()
    // without triggering itself again. The test allows an empty action.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_)
            action_(this);
    });
    setToolTip(toolTip);
    setAccessibleName(toolTip);
    setText(QString());
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);

    glyph->setSymbol(symbolName, toolTip, 15, Symbols::Weight::medium);
    caption->setText(label);
    caption->setFont(ButtonKit::systemFont(8, QFont::Medium));

    setDrawerLabel(label);
    setActiveAppearance(true);
}

void SidebarToggleButton::setDrawerLabel(const QString &label)
{
    drawerLabel_ = label;
    caption->setText(label);
    caption->setVisible(!label.isEmpty());
    layOutContent();
}

void SidebarToggleButton::setActiveAppearance(bool active)
{
    setChecked(active);
    if (active) {
        look_ = {QColor::fromRgbF(0.49f, 0.22f, 0.82f, 0.24f), QColor::fromRgbF(0.72f, 0.48f, 1, 0.9f), 0.5,
                 Qt::white, Qt::white};
    } else {
        look_ = {Qt::transparent, DarkLook::white(0.38, 0.7), 0, DarkLook::white(0.67), DarkLook::white(0.67)};
    }
    glyph->setTint(look_.glyphTint);
    caption->setTextColor(look_.captionColor);
    update();
}

void SidebarToggleButton::setSymbol(const QString &name, const QString &description)
{
    glyph->setSymbol(name, description, 17, Symbols::Weight::semibold);
}

QSize SidebarToggleButton::sizeHint() const
{
    return {28, 24};
}

void SidebarToggleButton::layOutContent()
{
    const double w = width(), h = height();
    const double glyphTop = isGlyphOnly() ? h / 2 - glyphSide / 2 : 5;
    const QRectF glyphBox(w / 2 - glyphSide / 2, glyphTop, glyphSide, glyphSide);
    glyph->setGeometry(glyphBox.toRect());
    const double captionHeight = caption->sizeHint().height();
    // The caption sits 4 pixels above the bottom but at least 3 below the glyph. With a 10-pixel
    // caption, height 44 puts it at 30; height 24 puts it at 25 and leaves it no height.
    const double captionTop = std::max(h - 4 - captionHeight, glyphBox.bottom() + 3);
    caption->setGeometry(QRectF(3, captionTop, std::max(w - 6, 0.0), std::max(h - 4 - captionTop, 0.0)).toRect());
}

void SidebarToggleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A stroke is centred on its path, so moving in by half its width, 0.25 for the 0.5 border,
    // keeps it inside the widget.
    const double inset = look_.borderWidth / 2;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), cornerRadius, cornerRadius);
    painter.fillPath(path, look_.background);
    if (look_.borderWidth > 0) {
        painter.setPen(QPen(look_.borderColor, look_.borderWidth));
        painter.drawPath(path);
    }
}

void SidebarToggleButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    layOutContent();
}
