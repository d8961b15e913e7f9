#pragma once

#include <QObject>
#include <QString>

// The camera unit's motion detection: off, watching, or seeing motion now.
namespace MotionStates {
Q_NAMESPACE
enum class MotionState { off, on, motion };
Q_ENUM_NS(MotionState)
} // namespace MotionStates
using MotionState = MotionStates::MotionState;

// The wire value: "detectionOff", "detectionOn", "inMotion".
QString motionStateValue(MotionState state);
// Exactly one of the wire values; anything else is off.
MotionState motionStateFromValue(const QString& value);
