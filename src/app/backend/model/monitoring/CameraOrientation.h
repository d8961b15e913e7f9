#pragma once

#include <QObject>
#include <QString>

// Which way a camera of the unit looks.
namespace CameraOrientations {
Q_NAMESPACE
enum class CameraOrientation { front, back, other };
Q_ENUM_NS(CameraOrientation)
} // namespace CameraOrientations
using CameraOrientation = CameraOrientations::CameraOrientation;

// "front", "back", "other".
QString cameraOrientationName(CameraOrientation orientation);
// Exactly one of the names; any other is an error (std::invalid_argument).
CameraOrientation cameraOrientationWithName(const QString& name);
