#pragma once

#include "backend/push/MonitoredSubject.h"
#include "backend/push/MonitoringSelection.h"

#include <QList>
#include <QStringList>

// The monitoring screen as a tapped or arriving alert sees it: a monitored subject with the parent's
// switches, recording the activity it is told; and the screen's selection, recording the subjects
// it is asked to bring to the front.
class FakeMonitoredSubject : public MonitoredSubject {
public:
    Notifications currentNotificationsSettings() const override { return settings; }
    void updateActiveState(ActiveState state) override { states.append(state); }
    Notifications settings;
    QList<ActiveState> states;
};

class FakeSelection : public MonitoringSelection {
public:
    bool selectSubjectWithId(const QString& subjectId) override
    {
        selected.append(subjectId);
        return true;
    }
    QStringList selected;
};
