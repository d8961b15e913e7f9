#include "backend/google/DesktopGoogleSignInHelper.h"

#include "logging/Logger.h"

QCoro::Task<std::optional<QString>> DesktopGoogleSignInHelper::signInForIdToken()
{
    // The browser flow comes with the sign-in screens; until then a press is a cancelled sign-in.
    Logger::warning(LogType::flow, QStringLiteral("Google sign-in is not available in this build"));
    co_return std::nullopt;
}
