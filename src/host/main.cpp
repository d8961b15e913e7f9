#include "MainWindow.h"

#include "SignalWatcher.h"
#include "app/MainDev.h"
#include "app/MainProd.h"
#include "app/ManualFcmPlugin.h"
#include "app/SingleInstance.h"
#include "backend/push/NotificationsService.h"
#include "core/ServiceRegistry.h"
#include "core/StartOptions.h"
#include "media/MediaWarmUp.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Wimsy Lite"));
    QGuiApplication::setOrganizationName(QStringLiteral("wimsy-lite"));
    QGuiApplication::setApplicationVersion(QStringLiteral(WIMSY_VERSION));
    QGuiApplication::setQuitOnLastWindowClosed(true);

    // `--remote-notification '<JSON object>'` hands a push message to the station; anything but an
    // object is refused before a window opens.
    QString optionError;
    const StartOptions options = StartOptions::parse(QCoreApplication::arguments(), &optionError);
    if (optionError.startsWith(QLatin1String("--remote-notification"))) {
        std::fprintf(stderr, "wimsy-lite: %s\n", qPrintable(optionError));
        return 2;
    }
    // One station per installation: a second launch hands its request to the first and ends.
    if (SingleInstance::sendToRunning(options.remoteNotification))
        return 0;
    SingleInstance instance;
    instance.listen();
    // Closing the window, SIGTERM and SIGINT all end the program the same orderly way.
    SignalWatcher signalWatcher;
    QObject::connect(&signalWatcher, &SignalWatcher::stopRequested, &application, &QCoreApplication::quit);

    int result = 0;
    {
        MainWindow window;
        QObject::connect(&instance, &SingleInstance::raiseRequested, &window, [&window] {
            window.show();
            window.raise();
            window.requestActivate();
        });
        QObject::connect(&instance, &SingleInstance::remoteNotificationReceived, &application,
            [](const QVariantMap& userInfo) { ManualFcmPlugin::instance().didReceiveRemoteNotification(userInfo); });
        // WIMSY_VARIANT=DEV starts the development variant (console logging, local backend).
        if (qEnvironmentVariable("WIMSY_VARIANT") == QLatin1String("DEV"))
            MainDev::main(window);
        else
            MainProd::main(window);
        // Waits for the application's handler, which the start above installed.
        if (options.remoteNotification)
            ManualFcmPlugin::instance().didReceiveRemoteNotification(*options.remoteNotification);
        window.show();
        // The media engine gets ready in the background while the parent signs in and picks a child.
        const MediaWarmUp mediaWarmUp;
        result = QGuiApplication::exec();
    }
    // Nothing could serve a click on the notification once the station is gone.
    if (auto notifications = ServiceRegistry::instance().getIfRegistered<NotificationsService>())
        notifications->withdrawNotification();
    // Services go while the application object still exists; the log writer drains its queue.
    ServiceRegistry::instance().reset();
    return result;
}
