#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// Obtains a Google identity for sign-in.
class GoogleSignInHelper {
public:
    virtual ~GoogleSignInHelper() = default;

    // Whether this build can sign in with Google at all (the screens hide the button otherwise).
    virtual bool isAvailable() const { return true; }
    // The ID token of the account the user picked, or nothing when the user cancelled.
    virtual QCoro::Task<std::optional<QString>> signInForIdToken() = 0;
    // Gives up a sign-in that is still waiting for the user: it then ends with nothing.
    virtual void cancelSignIn() { }
    virtual QCoro::Task<bool> isSignedIn() = 0;
    virtual QCoro::Task<void> signOut() = 0;
};
