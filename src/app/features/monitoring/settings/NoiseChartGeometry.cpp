/*
 * Turns a threshold and a history of sound levels into a grid of dot positions. The area's size
 * fixes the rows and columns, the newest values fill the columns, and each value becomes a stack
 * of dots coloured against the threshold's row.
 */
#include "features/monitoring/settings/NoiseChartGeometry.h"

#include <cmath>

namespace {

// ⌊a × b ÷ 100⌋ in whole numbers, so 60 % of 10 rows is row 6 and not 5.999….
int percentOf(int percent, int rows)
{
    const int product = percent * rows;
    // Negative products round down too: -5 gives -1, not 0, so any negative level stays negative
    // and its column is skipped.
    return product >= 0 ? product / 100 : -((-product + 99) / 100);
}

} // namespace

NoiseChartGeometry NoiseChartGeometry::of(double width, double height, int threshold, const QList<int>& history)
{
    NoiseChartGeometry chart;
    chart.rows = int(std::floor((height - kTimelineHeight) / kPitch));
    chart.columns = int(std::floor(width / kPitch));
    // A degenerate area keeps non-negative counts but leaves step, thresholdRow, values and dots
    // at their defaults.
    if (chart.rows < 1 || chart.columns < 1 || history.isEmpty()) {
        chart.rows = std::max(chart.rows, 0);
        chart.columns = std::max(chart.columns, 0);
        return chart;
    }
    chart.step = 100.0 / chart.rows;
    chart.thresholdRow = percentOf(threshold, chart.rows);
    chart.values = history.mid(std::max(0, int(history.size()) - chart.columns));
    for (int column = 0; column < chart.values.size(); ++column) {
        // n = ⌊v ÷ step⌋ = ⌊v × rows ÷ 100⌋; a negative level stands for no sound at all.
        const int top = percentOf(chart.values[column], chart.rows);
        if (top < 0)
            continue;
        // A level of 0 still marks its column with one hidden dot.
        if (top == 0) {
            chart.dots.append({ column, 0, DotKind::hidden });
            continue;
        }
        // Example: 10 rows and a threshold of 50 give thresholdRow 5. A value of 60 gives top 6,
        // so rows 6 down to 0 are drawn, with row 6 loud and the rest quiet.
        for (int row = top; row >= 0; --row)
            chart.dots.append({ column, row, row > chart.thresholdRow ? DotKind::loud : DotKind::quiet });
    }
    return chart;
}
