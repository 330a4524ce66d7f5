/*
 * Paints a selectable tile by hand and keeps its look and accessibility texts in step with its
 * chosen state. The constructor settles the texts once; setChosen() changes the state, and
 * updateStyle() then refreshes the description and schedules a repaint. paintEvent() works from
 * back to front: body, focus ring, backdrop, icon, two text lines and the check mark. The frames
 * are computed from the widget's rectangle on each paint, so nothing needs updating on a resize.
 */
#include "services/ConverterTile.h"

#include "services/ConverterSymbols.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

QFont systemFont(int pixelSize, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

const QColor secondaryLabel = QColor::fromRgbF(1, 1, 1, 0.55f);

// The parts' frames in tile coordinates.
QRectF backdropFrame(const QRectF &tile)
{
    return {tile.center().x() - 36, tile.top() + 10, 72, 52};
}

QRectF checkFrame(const QRectF &tile)
{
    return {tile.right() - 10 - 19, tile.top() + 10, 19, 19};
}

void drawCentredLine(QPainter &painter, const QRectF &tile, double top, const QString &text, const QFont &font,
                     const QColor &color)
{
    painter.setFont(font);
    painter.setPen(color);
    const QFontMetricsF metrics(font);
    // Leaves 8 at either side; text wider than that is cut with an ellipsis instead of running
    // over the border.
    const QRectF line(tile.left() + 8, top, tile.width() - 16, metrics.height());
    painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop, metrics.elidedText(text, Qt::ElideRight, line.width()));
}

} // namespace

ConverterTile::ConverterTile(const SourceProfile &profile, const std::optional<DesktopModel> &model, QWidget *parent)
    : QAbstractButton(parent), profile_(profile), texts_(converterTileTexts(profile, model))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setToolTip(texts_.name + QStringLiteral(" · ") + texts_.detail);
    setAccessibleName(texts_.detail.isEmpty() ? texts_.name : texts_.name + QStringLiteral(", ") + texts_.detail);
    updateStyle();
}

void ConverterTile::setChosen(bool chosen)
{
    isChosen_ = chosen;
    updateStyle();
}

void ConverterTile::updateStyle()
{
    // The check mark is just paint, so a screen reader learns of the choice through this
    // description.
    setAccessibleDescription(isChosen_ ? QStringLiteral("Selected") : QString());
    update();
}

QColor ConverterTile::backgroundColor() const
{
    return isChosen_ ? withAlpha(texts_.tint, 0.13) : QColor::fromRgbF(1, 1, 1, 0.045f);
}

QColor ConverterTile::borderColor() const
{
    return isChosen_ ? withAlpha(texts_.tint, 0.85) : QColor::fromRgbF(1, 1, 1, 0.13f);
}

QImage ConverterTile::icon(const QString &name, const QColor &tint, double pixelRatio)
{
    const QString symbol = ConverterSymbols::isKnown(name) ? name : QStringLiteral("music.note");
    if (!ConverterSymbols::isKnown(symbol))
        return {};
    const QSizeF size = ConverterSymbols::designSize(symbol);
    // The image holds device pixels: a 38 × 38 symbol at ratio 2 becomes 76 × 76. With the ratio
    // set on it, the painter still works in design units.
    QImage image((size * pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    // A new QImage has undefined contents, and the symbol doesn't cover all of it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    ConverterSymbols::draw(painter, symbol, QRectF(QPointF(0, 0), size), tint);
    return image;
}

void ConverterTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 1-wide pen straddles its path, so the half-pixel inset keeps the whole border inside the
    // widget.
    const QRectF tile = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(borderColor(), 1));
    painter.setBrush(backgroundColor());
    painter.drawRoundedRect(tile, 14, 14);
    if (hasFocus()) {
        painter.setPen(QPen(withAlpha(texts_.tint, 0.6), 2));
        painter.setBrush(Qt::NoBrush);
        // The radius shrinks by the same 1.5 as the frame (14 to 12.5), which keeps the ring
        // parallel to the border at the corners.
        painter.drawRoundedRect(tile.adjusted(1.5, 1.5, -1.5, -1.5), 12.5, 12.5);
    }

    const QRectF backdrop = backdropFrame(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(texts_.tint, 0.13));
    painter.drawRoundedRect(backdrop, 12, 12);

    const QImage image = icon(texts_.symbol, texts_.tint, devicePixelRatioF());
    if (!image.isNull()) {
        // Scaled down to the 50 × 40 icon area, never up.
        const QSizeF design = image.deviceIndependentSize();
        // Measured without the pixel ratio, so a 50 × 38 icon gives min(1, 1, 1.05) = 1 on any
        // screen.
        const double scale = std::min({1.0, 50 / design.width(), 40 / design.height()});
        const QSizeF drawn = design * scale;
        painter.drawImage(QRectF(backdrop.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), image);
    }

    const QFont nameFont = systemFont(16, QFont::DemiBold);
    // The backdrop ends at 10 + 52 = 62, so the name starts at 68; the detail line follows by the
    // name font's height.
    const double nameTop = backdrop.bottom() + 6;
    drawCentredLine(painter, rect(), nameTop, texts_.name, nameFont, Qt::white);
    drawCentredLine(painter, rect(), nameTop + QFontMetricsF(nameFont).height() + 3, texts_.detail,
                    systemFont(12, QFont::Medium), secondaryLabel);

    if (isChosen_)
        ConverterSymbols::draw(painter, QStringLiteral("checkmark.circle.fill"), checkFrame(rect()), texts_.tint);
}
