#pragma once

#include "backend/model/monitoring/ActiveState.h"
#include "backend/model/monitoring/Notifications.h"

// A subject open in the monitoring screen, as a camera unit's alert needs it: the parent's switches
// and the child's activity. The monitoring screen registers one under the subject id while the
// subject is monitored; no registration means the subject is not watched.
class MonitoredSubject {
public:
    virtual ~MonitoredSubject() = default;

    virtual Notifications currentNotificationsSettings() const = 0;
    virtual void updateActiveState(ActiveState state) = 0;
};
