#include "features/settings/SettingsFeature.h"

#include "ui/navigation/RouteTables.h"

namespace SettingsFeature {

void registerServices(ServiceRegistry&)
{
    // The pages make their view models from the account's repositories and use cases, which the
    // lower layers register.
}

void addRoutes(RouteTables& tables)
{
    tables.settings.append(Route::toScreen(QStringLiteral("/"), "features/settings/SettingsScreen.qml"));
    tables.settings.append(Route::toScreen(QStringLiteral("/settings/account"), "features/settings/AccountScreen.qml"));
    tables.settings.append(
        Route::toScreen(QStringLiteral("/changePassword"), "features/settings/ChangePasswordScreen.qml"));
    tables.settings.append(Route::toScreen(QStringLiteral("/settings/devices"), "features/settings/DevicesScreen.qml"));
    tables.root.append(
        Route::toScreen(QStringLiteral("/changePassword"), "features/settings/ChangePasswordScreen.qml"));
    tables.dialogs.append(Route::toScreen(QStringLiteral("/settings"), "features/settings/SettingsDialog.qml"));
}

} // namespace SettingsFeature
