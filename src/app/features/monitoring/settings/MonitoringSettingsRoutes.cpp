#include "features/monitoring/settings/MonitoringSettingsRoutes.h"

QList<Route> monitoringSettingsRoutes(const QVariant& subjectId)
{
    // Both screens work on the subject the dialog was opened for.
    const QVariantMap subject { { QStringLiteral("subjectId"), subjectId } };
    return {
        Route::toScreen(QStringLiteral("/"), "features/monitoring/settings/MonitoringSettingsScreen.qml", subject),
        Route::toScreen(QStringLiteral("/monitoringsettings/noiseSensitivity"),
            "features/monitoring/settings/NoiseSensitivityScreen.qml", subject),
    };
}
