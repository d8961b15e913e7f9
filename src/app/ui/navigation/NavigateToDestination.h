#pragma once

#include <QString>

class Router;

// A notification tap: a payload naming a clip ("videoId") or a monitoring request
// ("masterMonitoring") opens the home screen with the payload as its query. Anything else goes
// nowhere. True when it navigated.
bool navigateToDestination(Router& router, const QString& payload);
