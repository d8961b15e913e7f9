/*
 * Matches either keyword anywhere in the payload text and pushes the home screen with the payload
 * as its query.
 */
#include "ui/navigation/NavigateToDestination.h"

#include "ui/navigation/Router.h"

bool navigateToDestination(Router& router, const QString& payload)
{
    if (!payload.contains(QLatin1String("videoId")) && !payload.contains(QLatin1String("masterMonitoring")))
        return false;
    router.push(QStringLiteral("/home?") + payload);
    return true;
}
