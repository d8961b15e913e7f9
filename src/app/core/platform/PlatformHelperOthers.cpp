#include "core/platform/PlatformHelperOthers.h"

#include "core/log/CoreLogger.h"

#include <QLocale>

void PlatformHelperOthers::initLocalNotificationsPlugin()
{
    CoreLogger::debug(LogType::flow, QStringLiteral("Local notifications are not available in this build yet"));
}

void PlatformHelperOthers::showLocalNotification(const QString& title, const QString&, const QString&)
{
    CoreLogger::debug(LogType::flow, QStringLiteral("Local notification not shown: ") + title);
}

QString PlatformHelperOthers::platformLocaleName() const
{
    return QLocale::system().name();
}
