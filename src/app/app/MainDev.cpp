#include "app/MainDev.h"

#include "app/Dependencies.h"
#include "app/MainProd.h"
#include "app/MyAppRunner.h"
#include "app/platform/ErrorMonitor.h"
#include "core/BuildVariant.h"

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
