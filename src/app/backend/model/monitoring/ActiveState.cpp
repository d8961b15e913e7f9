#include "backend/model/monitoring/ActiveState.h"

// Maps camera unit activity names to ActiveState, ignoring case, and maps each state to the
// catalogue key of its text.
ActiveState activeStateFromName(const QString& name)
{
    if (name.compare(QLatin1String("active"), Qt::CaseInsensitive) == 0)
        return ActiveState::active;
    if (name.compare(QLatin1String("inactive"), Qt::CaseInsensitive) == 0)
        return ActiveState::inactive;
    // Any other text, including an empty string, becomes unknown.
    return ActiveState::unknown;
}

QString activeStateTextKey(ActiveState state)
{
    switch (state) {
    case ActiveState::active:
        return QStringLiteral("subject_status_active");
    case ActiveState::inactive:
        return QStringLiteral("subject_status_inactive");
    case ActiveState::unknown:
        break;
    }
    // The break sends unknown to this shared return, which also catches any value outside the
    // three enumerators.
    return QStringLiteral("subject_status_unknown");
}
