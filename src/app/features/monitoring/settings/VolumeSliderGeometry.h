#pragma once

#include <QString>

// The noise sensitivity slider: a handle on a track (the slider's width less 68 points for the
// icons at its ends) whose position, 0 to 1, is the threshold in hundredths. The badge above the
// handle names the level.
struct VolumeSliderGeometry {
    enum class Level { low, medium, high };

    static constexpr double kIconsWidth = 68;

    // The track's length for a slider this wide; 0 or less when there is no room for one.
    static double track(double width) { return width - kIconsWidth; }
    // Where the handle starts for a threshold: a threshold outside 0–100 puts it at an end.
    static double positionOf(int threshold);
    // The position a drag to `x` along the track gives, clamped to the track; on a track of 0 or
    // less the handle does not move (the old position stays).
    static double dragTo(double x, double track, double previous);
    // The threshold sent on release: the whole part of position × 100.
    static int thresholdOf(double position);
    // Below 0.33 low, from 0.66 high, medium between (0.33 is already medium).
    static Level levelOf(double position);
    // "low", "medium", "high".
    static QString levelName(Level level);
};
