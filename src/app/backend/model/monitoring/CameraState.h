#pragma once

#include "backend/model/monitoring/CameraOrientation.h"

#include <QMetaType>

// The camera the unit uses now, and whether the station may switch to another.
struct CameraState {
    Q_GADGET
    Q_PROPERTY(CameraOrientation orientation MEMBER orientation)
    Q_PROPERTY(bool canSwitchCamera MEMBER canSwitchCamera)
public:
    CameraOrientation orientation = CameraOrientation::front;
    bool canSwitchCamera = false;
    bool operator==(const CameraState&) const = default;
};
Q_DECLARE_METATYPE(CameraState)
