#include "features/monitoring/settings/MonitoringSettingsRoutes.h"

QList<Route> monitoringSettingsRoutes(const QVariant& subjectId)
{
    // "/" (the settings of the subject) and "/monitoringsettings/noiseSensitivity" join with their screens.
    Q_UNUSED(subjectId)
    return {};
}
