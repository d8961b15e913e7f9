/*
 * Converts between the sensitivity slider's handle position, its track, the threshold it sends and
 * the level its badge names, clamping every position to 0–1.
 */
#include "features/monitoring/settings/VolumeSliderGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Positions come from pixel divisions: 0.29 × 100 is 28.999…, which must still send 29.
constexpr double kRoundingSlack = 1e-9;

} // namespace

double VolumeSliderGeometry::positionOf(int threshold)
{
    return std::clamp(threshold / 100.0, 0.0, 1.0);
}

double VolumeSliderGeometry::dragTo(double x, double track, double previous)
{
    // The negated test also treats a NaN track as no track.
    if (!(track > 0))
        return previous;
    return std::clamp(x / track, 0.0, 1.0);
}

int VolumeSliderGeometry::thresholdOf(double position)
{
    // Example: 0.29 × 100 gives 28.999…, which the slack lifts so that it floors to 29; a position
    // of 1.5 clamps to 100.
    return int(std::floor(std::clamp(position, 0.0, 1.0) * 100 + kRoundingSlack));
}

VolumeSliderGeometry::Level VolumeSliderGeometry::levelOf(double position)
{
    // The slack puts a computed 0.32999… at medium and a computed 0.65999… at high.
    if (position < 0.33 - kRoundingSlack)
        return Level::low;
    if (position >= 0.66 - kRoundingSlack)
        return Level::high;
    return Level::medium;
}

QString VolumeSliderGeometry::levelName(Level level)
{
    switch (level) {
    case Level::low:
        return QStringLiteral("low");
    case Level::medium:
        return QStringLiteral("medium");
    case Level::high:
        return QStringLiteral("high");
    }
    // Reached only for a value outside the three levels, which gets an empty name.
    return {};
}
