/*
 * Keeps a list of layout items, each with a placement, and positions up to one visible item per
 * anchor. The outer two are placed first, and their inner edges then limit where the centred one
 * may go. Hidden widgets take no part in either the size or the positions. Changes to the list
 * invalidate the layout so that Qt asks for both again.
 */
#include "app/AnchoredRowLayout.h"

#include "model/NumericConversion.h"

#include <QWidgetItem>
#include <cmath>

AnchoredRowLayout::AnchoredRowLayout(QWidget *parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

AnchoredRowLayout::~AnchoredRowLayout()
{
    // The layout owns its items, while the widgets inside them belong to their parent widget.
    for (const Entry &entry : items)
        delete entry.item;
}

void AnchoredRowLayout::addWidget(QWidget *widget, const Placement &placement)
{
    addChildWidget(widget);
    items.append({new QWidgetItem(widget), placement});
    invalidate();
}

void AnchoredRowLayout::addItem(QLayoutItem *item)
{
    // Items arriving through the general QLayout interface carry no placement and count as centred
    // with no gaps.
    items.append({item, Placement{}});
    invalidate();
}

QLayoutItem *AnchoredRowLayout::itemAt(int index) const
{
    return index >= 0 && index < items.size() ? items[index].item : nullptr;
}

QLayoutItem *AnchoredRowLayout::takeAt(int index)
{
    // Null past the end is how callers emptying a layout know to stop. A returned item belongs to
    // the caller.
    if (index < 0 || index >= items.size())
        return nullptr;
    QLayoutItem *item = items.takeAt(index).item;
    invalidate();
    return item;
}

double AnchoredRowLayout::centredX(double rowWidth, double itemWidth, double lowest, double highest)
{
    // With a row of 400 and an item of 100 the middle is 150; limits of 170 and 260 move it to
    // 170.
    return numeric::limitBetween((rowWidth - itemWidth) / 2, lowest, highest);
}

const AnchoredRowLayout::Entry *AnchoredRowLayout::entry(Anchor anchor) const
{
    for (const Entry &entry : items) {
        if (entry.placement.anchor == anchor && !entry.item->isEmpty())
            return &entry;
    }
    return nullptr;
}

QSize AnchoredRowLayout::sizeHint() const
{
    int width = 0, height = 0;
    for (const Entry &entry : items) {
        if (entry.item->isEmpty())
            continue;
        const QSize hint = entry.item->sizeHint();
        const Placement &placement = entry.placement;
        // The sum is the width at which all items fit without touching each other's gaps.
        // Fractions round up: a width of 100 with an inset of 8.5 adds 109.
        width += hint.width() + int(std::ceil(placement.anchor == Anchor::centred ? placement.gap + placement.trailingGap
                                                                                   : placement.inset));
        height = std::max(height, hint.height() + int(std::ceil(placement.top.value_or(0))));
    }
    return {width, height};
}

QSize AnchoredRowLayout::minimumSize() const
{
    return sizeHint();
}

void AnchoredRowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRectF row(rect);
    const auto place = [&row](const Entry &entry, double x) {
        const QSizeF size = entry.item->sizeHint();
        // Without a top, an item 20 high in a row 54 high starts at 17.
        const double y = entry.placement.top ? *entry.placement.top : (row.height() - size.height()) / 2;
        // Only the widget's geometry is rounded and shifted to the row's origin. The returned
        // rectangle stays exact and relative to the row, as the limits below need it.
        entry.item->setGeometry(QRectF(QPointF(row.left() + x, row.top() + y), size).toRect());
        return QRectF(QPointF(x, y), size);
    };

    // With no neighbour on a side, the row's own edge is the limit there.
    double leadingRight = 0;
    double trailingLeft = row.width();
    if (const Entry *leading = entry(Anchor::leading))
        leadingRight = place(*leading, leading->placement.inset).right();
    if (const Entry *trailing = entry(Anchor::trailing))
        trailingLeft = place(*trailing, row.width() - trailing->placement.inset - trailing->item->sizeHint().width())
                           .left();
    if (const Entry *centred = entry(Anchor::centred)) {
        const double width = centred->item->sizeHint().width();
        const Placement &placement = centred->placement;
        // In a row of 400 with a leading item ending at 120, a trailing one starting at 300, gaps
        // of 10 and a width of 100, x may run from 130 to 190, so the middle, 150, stands.
        place(*centred, centredX(row.width(), width, leadingRight + placement.gap,
                                 trailingLeft - placement.trailingGap - width));
    }
}
