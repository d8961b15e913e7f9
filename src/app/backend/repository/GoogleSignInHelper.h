#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// Obtains a Google identity for sign-in.
class GoogleSignInHelper {
public:
    virtual ~GoogleSignInHelper() = default;

    // The ID token of the account the user picked, or nothing when the user cancelled.
    virtual QCoro::Task<std::optional<QString>> signInForIdToken() = 0;
    virtual QCoro::Task<bool> isSignedIn() = 0;
    virtual QCoro::Task<void> signOut() = 0;
};
