#pragma once

#include <QString>

#include <optional>

// The root router's sign-in rule, run before every navigation.
namespace RouteRedirect {

// The screens a signed-out user may see.
bool isOnAuthScreen(const QString& path);

// Where a navigation to `path` (without query) really goes. While the cached sign-in state is
// unknown, the presence of a stored user decides it, and it stays decided afterwards.
QString redirect(const QString& path, std::optional<bool>& isLoggedIn, bool hasStoredUser);

} // namespace RouteRedirect
