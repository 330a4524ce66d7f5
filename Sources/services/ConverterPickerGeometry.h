#pragma once

#include <QRectF>
#include <QSizeF>

// The converter picker's sizes, from the parent window's content size and the
// number of offered converters. Tiles sit in a three-column grid with 11-point
// gaps; a shorter last row is centred.
namespace ConverterPickerGeometry {

int rowCount(int tileCount);
QSizeF panelSize(const QSizeF &parentContent, int tileCount);
// At least 115 points per row, so that many rows scroll.
QSizeF gridSize(const QSizeF &panel, int tileCount);
QRectF tileFrame(int index, int tileCount, const QSizeF &grid);

} // namespace ConverterPickerGeometry
