#pragma once

#include <QString>

// The monitoring screen's choice of the subject shown large; registered while the screen is open,
// so a tapped alert can bring its child to the front.
class MonitoringSelection {
public:
    virtual ~MonitoringSelection() = default;

    // False when the subject is not monitored there.
    virtual bool selectSubjectWithId(const QString& subjectId) = 0;
};
