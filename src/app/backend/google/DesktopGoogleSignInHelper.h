#pragma once

#include "backend/repository/GoogleSignInHelper.h"

// Google sign-in on the desktop: the user signs in in the system browser and the station keeps
// nothing of Google's session afterwards, so there is never anything to sign out of.
class DesktopGoogleSignInHelper : public GoogleSignInHelper {
public:
    QCoro::Task<std::optional<QString>> signInForIdToken() override;
    QCoro::Task<bool> isSignedIn() override { co_return false; }
    QCoro::Task<void> signOut() override { co_return; }
};
