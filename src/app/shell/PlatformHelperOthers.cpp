/*
 * Platform helper with no native notifications. Both notification calls only write a debug log
 * line and show nothing, and the locale name is the system locale's, such as en_US.
 */
#include "shell/PlatformHelperOthers.h"

#include "logging/Logger.h"

#include <QLocale>

void PlatformHelperOthers::initLocalNotificationsPlugin()
{
    Logger::debug(LogType::flow, QStringLiteral("Local notifications are not available in this build yet"));
}

void PlatformHelperOthers::showLocalNotification(const QString& title, const QString&, const QString&)
{
    Logger::debug(LogType::flow, QStringLiteral("Local notification not shown: ") + title);
}

QString PlatformHelperOthers::platformLocaleName() const
{
    return QLocale::system().name();
}
