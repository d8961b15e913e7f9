#pragma once

#include <QList>

// Where the noise chart puts its dots: in an area W wide and H high, rows of 12 points above a
// 52-point strip for the timeline, columns of 12 points, one column per sound level (the newest
// at the right end), each a stack of dots as high as the level. Dots above the threshold's row are
// the loud colour.
struct NoiseChartGeometry {
    enum class DotKind { quiet, loud, hidden };
    struct Dot {
        int column = 0; // from the left, 0 is the oldest value shown
        int row = 0; // from the baseline up, 0 stands on it
        DotKind kind = DotKind::quiet;
        bool operator==(const Dot&) const = default;
    };

    static constexpr int kPitch = 12;
    static constexpr int kDotSize = 8;
    static constexpr int kTimelineHeight = 52;

    int rows = 0;
    int columns = 0;
    double step = 0;
    int thresholdRow = 0;
    // The values drawn, oldest first: the last `columns` of the history at most.
    QList<int> values;
    QList<Dot> dots;

    // An area too low for one row, too narrow for one column, or an empty history draws nothing.
    static NoiseChartGeometry of(double width, double height, int threshold, const QList<int>& history);
};
