#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// Obtains a Google identity for sign-in. The desktop flow (a browser-based authorization) comes
// with the sign-in screens; until then no implementation is registered.
class GoogleSignInHelper {
public:
    virtual ~GoogleSignInHelper() = default;

    // The ID token of the account the user picked, or nothing when the user cancelled.
    virtual QCoro::Task<std::optional<QString>> signInForIdToken() = 0;
    virtual QCoro::Task<bool> isSignedIn() = 0;
    virtual QCoro::Task<void> signOut() = 0;
};
