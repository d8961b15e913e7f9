/*
 * Picks columns and rows for count cells of about 360 x 500 in the given area, balancing two rows
 * that fit and dropping columns that would leave more than one cell empty, then stretches the cell
 * height where rows are few.
 */
#include "features/monitoring/screen/GridLayout.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kCellWidth = 360;
constexpr double kCellHeight = 500;

int ceilDiv(int a, int b) { return (a + b - 1) / b; }

} // namespace

GridLayout GridLayout::compute(double width, double height, int count)
{
    GridLayout layout;
    if (count <= 0)
        return layout;
    // At least one column, even in an area narrower than a cell.
    const int maxColumns = std::max(1, int(std::floor(width / kCellWidth)));
    const int rowsThatFit = int(std::floor(height / kCellHeight));
    int columns = std::min(maxColumns, count);
    int rows = ceilDiv(count, columns);
    // Two rows that both fit are balanced: 5 subjects in 4 columns become rows of 3 and 2 instead
    // of 4 and 1.
    if (columns > 2 && rows == 2 && rowsThatFit > 1) {
        columns = ceilDiv(count, 2);
        rows = 2;
    } else if (columns > 2) {
        // Fewer columns while that leaves more than one cell empty and keeps the rows.
        while (columns * rows - count > 1 && ceilDiv(count, columns - 1) == rows)
            --columns;
    }
    layout.columns = columns;
    layout.rows = rows;
    layout.cellHeight = kCellHeight;
    // One row in 600 points gives 600-point cells (500 < 600); two rows in 1200 give 600 through
    // the second test.
    if (rows * kCellHeight < height / rows || (rows == 2 && height > 1000))
        layout.cellHeight = height / rows;
    // Full rows first, the rest in the last: 7 in 3 columns gives 3, 3, 1.
    for (int left = count; left > 0; left -= columns)
        layout.rowSizes.append(std::min(columns, left));
    return layout;
}

QVariantList GridLayout::rowSizesValue() const
{
    QVariantList sizes;
    for (int size : rowSizes)
        sizes.append(size);
    return sizes;
}
