#pragma once

#include "ui/navigation/Route.h"

#include <QList>
#include <QVariant>

#include <functional>

// The route tables of the station's routers, filled by the features at start-up: the window's root
// router, the settings dialog's router, and the monitoring-settings dialogs' routers (whose first
// screen is given the value its dialog was opened with). Registered, so a dialog made later finds
// its table.
//
// `dialogs` names the dialogs one feature opens over another's screen ("/faq", "/helpdesk"): a
// feature opens one by its path (Dialogs.openDialog), never by its QML file, so features stay apart.
struct RouteTables {
    QList<Route> root;
    QList<Route> settings;
    QList<Route> dialogs;
    std::function<QList<Route>(const QVariant& value)> monitoringSettings;
};
