#pragma once

#include <QObject>
#include <QString>

// How sensitive the camera unit's motion detection is.
namespace MotionDetectionIntensities {
Q_NAMESPACE
enum class MotionDetectionIntensity { low, medium, high };
Q_ENUM_NS(MotionDetectionIntensity)
} // namespace MotionDetectionIntensities
using MotionDetectionIntensity = MotionDetectionIntensities::MotionDetectionIntensity;

// "low", "medium", "high".
QString motionDetectionIntensityName(MotionDetectionIntensity intensity);
// The name in any case; any other name is an error (std::invalid_argument).
MotionDetectionIntensity motionDetectionIntensityFromName(const QString& name);
