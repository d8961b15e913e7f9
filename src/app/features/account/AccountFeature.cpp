/*
 * Adds the sign-in screens to the root route table, each with the properties its QML screen is
 * given. The login and registration screens each appear twice: under /login and /register with
 * fromAccount false, and under /account/login and /account/register with fromAccount true.
 */
#include "features/account/AccountFeature.h"

#include "core/BuildVariant.h"
#include "core/ServiceRegistry.h"
#include "ui/navigation/RouteTables.h"

namespace AccountFeature {

void registerServices(ServiceRegistry&)
{
    // The view models take the account's repositories, the registration use case and the Google
    // sign-in, which the lower layers register.
}

void addRoutes(RouteTables& tables)
{
    // Without a registered BuildVariant both store URLs fall back to QString() instead of stopping
    // the route from being added.
    const auto variant = ServiceRegistry::instance().getIfRegistered<BuildVariant>();
    const QVariantMap stores { { QStringLiteral("appStoreUrl"), variant ? variant->appStoreUrl : QString() },
        { QStringLiteral("googlePlayUrl"), variant ? variant->googlePlayUrl : QString() } };
    const QVariantMap signIn { { QStringLiteral("fromAccount"), false } };
    const QVariantMap fromAccount { { QStringLiteral("fromAccount"), true } };
    tables.root.append(Route::toScreen(QStringLiteral("/auth"), "features/account/AuthScreen.qml", stores));
    tables.root.append(Route::toScreen(QStringLiteral("/login"), "features/account/LoginScreen.qml", signIn));
    tables.root.append(Route::toScreen(QStringLiteral("/register"), "features/account/RegisterScreen.qml", signIn));
    // The password reset screen is added without properties.
    tables.root.append(Route::toScreen(QStringLiteral("/resetPassword"), "features/account/ResetPasswordScreen.qml"));
    tables.root.append(
        Route::toScreen(QStringLiteral("/account/register"), "features/account/RegisterScreen.qml", fromAccount));
    tables.root.append(
        Route::toScreen(QStringLiteral("/account/login"), "features/account/LoginScreen.qml", fromAccount));
}

} // namespace AccountFeature
