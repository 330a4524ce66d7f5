/*
 * Computes sizes without any state: the parent's size gives the panel, the panel gives the grid,
 * and the grid gives each tile's frame.
 */
#include "services/ConverterPickerGeometry.h"

#include <algorithm>

namespace ConverterPickerGeometry {

namespace {

constexpr int columns = 3;
constexpr double gap = 11;

double clamp(double x, double lo, double hi)
{
    return std::min(std::max(x, lo), hi);
}

} // namespace

// Rounds up: 6 tiles need 2 rows, 7 need 3. A negative count is treated as 0.
int rowCount(int tileCount)
{
    return (std::max(tileCount, 0) + columns - 1) / columns;
}

// A parent of 1000 by 600 with 7 tiles gives 958 by 554, the height being capped from 574.
QSizeF panelSize(const QSizeF &parentContent, int tileCount)
{
    const double width = clamp(parentContent.width() - 42, 720, 980);
    const double height = tileCount <= 6 ? clamp(parentContent.height() - 26, 424, 456)
                                         : clamp(parentContent.height() - 26, 520, 554);
    return {width, height};
}

QSizeF gridSize(const QSizeF &panel, int tileCount)
{
    // With a panel 554 high, 13 tiles in 5 rows need 564, more than the 408 available, so the grid
    // scrolls.
    return {panel.width() - 64, std::max(panel.height() - 146, 115.0 * rowCount(tileCount) - gap)};
}

QRectF tileFrame(int index, int tileCount, const QSizeF &grid)
{
    // At least one row, so that the height below is never divided by zero.
    const int rows = std::max(rowCount(tileCount), 1);
    const double width = (grid.width() - 2 * gap) / columns;
    const double height = grid.height() / rows - gap * (rows - 1) / rows;
    const int rowStart = columns * (index / columns);
    const int tilesInRow = std::min(tileCount - rowStart, columns);
    // Half a column of shift per absent tile: with 5 tiles, indexes 3 and 4 land at columns 0.5
    // and 1.5.
    const double column = (columns - tilesInRow) / 2.0 + (index - rowStart);
    return {column * (width + gap), (index / columns) * (height + gap), width, height};
}

} // namespace ConverterPickerGeometry
