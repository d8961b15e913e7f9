/*
 * Emits a computed level on each timer tick: a sine of the time since start, swinging 25 dB around
 * -55 dB with a 20-second period.
 */
#include "SyntheticAudioLevelSource.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double kMiddleLevel = -55.0;
constexpr double kSwing = 25.0;
constexpr double kPeriodSeconds = 20.0;
} // namespace

SyntheticAudioLevelSource::SyntheticAudioLevelSource(QObject* parent)
    : AudioLevelSource(parent)
{
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // For example, 5 s after start the phase is π/2 and the level is -30. At 15 s it is -80.
        // Each start restarts the clock, so the curve begins at -55.
        const double phase = 2 * std::numbers::pi * double(m_clock.elapsed()) / (kPeriodSeconds * 1000.0);
        Q_EMIT levelMeasured(int(std::lround(kMiddleLevel + kSwing * std::sin(phase))));
    });
}

bool SyntheticAudioLevelSource::start(int intervalMs)
{
    m_clock.start();
    m_timer.start(intervalMs);
    return true;
}

void SyntheticAudioLevelSource::stop()
{
    m_timer.stop();
}
