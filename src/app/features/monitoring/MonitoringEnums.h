#pragma once

#include "backend/model/monitoring/ActiveState.h"
#include "backend/model/monitoring/BatteryState.h"
#include "backend/model/monitoring/CameraOrientation.h"
#include "backend/model/monitoring/ConnectionStatus.h"
#include "backend/model/monitoring/ConnectivityState.h"
#include "backend/model/monitoring/MotionDetectionIntensity.h"
#include "backend/model/monitoring/MotionState.h"
#include "backend/model/monitoring/VideoQuality.h"

#include <QtQml/qqmlregistration.h>

// The session's value types as QML names them (ConnectionStatus.connected, VideoQuality.hd...): the
// types live in the backend layer, which knows nothing of QML.
namespace ActiveStateForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(ActiveStates)
QML_NAMED_ELEMENT(ActiveState)
} // namespace ActiveStateForeign

namespace BatteryStateForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(BatteryStates)
QML_NAMED_ELEMENT(BatteryState)
} // namespace BatteryStateForeign

namespace CameraOrientationForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(CameraOrientations)
QML_NAMED_ELEMENT(CameraOrientation)
} // namespace CameraOrientationForeign

namespace ConnectionStatusForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(ConnectionStatuses)
QML_NAMED_ELEMENT(ConnectionStatus)
} // namespace ConnectionStatusForeign

namespace ConnectivityStateForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(ConnectivityStates)
QML_NAMED_ELEMENT(ConnectivityState)
} // namespace ConnectivityStateForeign

namespace MotionDetectionIntensityForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(MotionDetectionIntensities)
QML_NAMED_ELEMENT(MotionDetectionIntensity)
} // namespace MotionDetectionIntensityForeign

namespace MotionStateForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(MotionStates)
QML_NAMED_ELEMENT(MotionState)
} // namespace MotionStateForeign

namespace VideoQualityForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(VideoQualities)
QML_NAMED_ELEMENT(VideoQuality)
} // namespace VideoQualityForeign
