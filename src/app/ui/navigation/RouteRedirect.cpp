/*
 * Applies the sign-in rule. /logs and the splash pass unchanged. Other paths go to /auth or /home
 * depending on the signed-in state and the auth-screen list.
 */
#include "ui/navigation/RouteRedirect.h"

#include <QStringList>

namespace RouteRedirect {

bool isOnAuthScreen(const QString& path)
{
    static const QStringList authScreens { QStringLiteral("/auth"), QStringLiteral("/onboarding"),
        QStringLiteral("/pairOptions"), QStringLiteral("/login"), QStringLiteral("/register"),
        QStringLiteral("/consumer"), QStringLiteral("/producer"), QStringLiteral("/resetPassword") };
    return authScreens.contains(path);
}

QString redirect(const QString& path, std::optional<bool>& isLoggedIn, bool hasStoredUser)
{
    // The log viewer is for support: reachable whatever the session.
    if (path == QLatin1String("/logs"))
        return path;
    // Fills the caller's unknown state before the splash check, so even a navigation to "/"
    // decides it.
    if (!isLoggedIn)
        isLoggedIn = hasStoredUser;
    // The splash decides for itself.
    if (path == QLatin1String("/"))
        return path;
    if (!*isLoggedIn && !isOnAuthScreen(path))
        return QStringLiteral("/auth");
    if (*isLoggedIn && isOnAuthScreen(path))
        return QStringLiteral("/home");
    return path;
}

} // namespace RouteRedirect
