#pragma once

#include "ui/navigation/Route.h"

#include <QList>
#include <QVariant>

// The routes inside one subject's monitoring-settings dialog, for the subject id it was opened with.
QList<Route> monitoringSettingsRoutes(const QVariant& subjectId);
