#include "app/MainProd.h"

#include "app/Dependencies.h"
#include "app/MyAppRunner.h"
#include "app/platform/ErrorMonitor.h"
#include "core/BuildVariant.h"

#include <QQuickView>

// Linux leaves out the push platform, the local-notification engine and the push hooks, and has
// no crash reporter; the remaining steps run in their fixed order.
void MainProd::main(QQuickView& window)
{
    initVariant(BuildVariant::production());
    initDependencies();
    ErrorMonitor::run([&window] { MyAppRunner::run(window); });
}

void MainProd::firebaseMessagingBackgroundHandlerProd(const QVariantMap&)
{
    // Runs without main: the variant must be set before the message is handled.
    initVariant(BuildVariant::production());
}

void MainProd::onDidReceiveBackgroundNotificationResponse(const QVariantMap&) {}
