#pragma once

#include "ui/navigation/Route.h"

#include <QList>
#include <QVariant>

#include <functional>

// The route tables of the station's routers, filled by the features at start-up: the window's root
// router, the settings dialog's router, and the monitoring-settings dialogs' routers (whose first
// screen is given the value its dialog was opened with). Registered, so a dialog made later finds
// its table.
struct RouteTables {
    QList<Route> root;
    QList<Route> settings;
    std::function<QList<Route>(const QVariant& value)> monitoringSettings;
};
