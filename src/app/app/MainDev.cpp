/*
 * The development entry point. It sets the development variant and registers the parsed start
 * options before initDependencies, so features registered there can read them. It then builds the
 * interface under ErrorMonitor.
 */
#include "app/MainDev.h"

#include "app/Dependencies.h"
#include "app/MainProd.h"
#include "app/MyAppRunner.h"
#include "app/platform/ErrorMonitor.h"
#include "core/BuildVariant.h"
#include "core/ServiceRegistry.h"
#include "core/StartOptions.h"

#include <QCoreApplication>
#include <QQuickView>

void MainDev::main(QQuickView& window)
{
    initVariant(BuildVariant::development());
    // The development variant's start options (`--monitor`); the features read them as they start.
    QString error;
    StartOptions options = StartOptions::parse(QCoreApplication::arguments(), &error);
    // A parse error only warns; start-up goes on with whatever options parse returned.
    if (!error.isEmpty())
        qWarning().noquote() << "Start option ignored:" << error;
    ServiceRegistry::instance().registerSingletonSafe(std::make_shared<StartOptions>(std::move(options)));
    initDependencies();
    ErrorMonitor::run([&window] { MyAppRunner::run(window); });
}

void MainDev::onDidReceiveBackgroundNotificationResponse(const QVariantMap& response)
{
    // Delegates to the production handler, which ignores the response.
    MainProd::onDidReceiveBackgroundNotificationResponse(response);
}
