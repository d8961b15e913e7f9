/*
 * Development entry point. It selects the development variant, builds the services, then runs the
 * window under the error monitor. Background notification taps go to the production handler.
 */
#include "shell/MainDev.h"

#include "shell/BuildVariant.h"
#include "shell/Dependencies.h"
#include "shell/MainProd.h"
#include "shell/MyAppRunner.h"
#include "shell/platform/ErrorMonitor.h"

#include <QQuickView>

void MainDev::main(QQuickView& window)
{
    initVariant(BuildVariant::development());
    initDependencies();
    ErrorMonitor::run([&window] { MyAppRunner::run(window); });
}

void MainDev::onDidReceiveBackgroundNotificationResponse(const QVariantMap& response)
{
    MainProd::onDidReceiveBackgroundNotificationResponse(response);
}
