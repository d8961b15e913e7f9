#pragma once

#include <optional>

// Whether somebody is signed in, as the root router's redirect caches it: unknown until the first
// navigation reads the stored user, set when a session starts, false once it ends (sign-out, a
// cleaned session). One per process, in the service registry.
class SignInState {
public:
    virtual ~SignInState() = default;

    std::optional<bool> isLoggedIn() const { return m_isLoggedIn; }
    virtual void setIsLoggedIn(bool loggedIn) { m_isLoggedIn = loggedIn; }

private:
    std::optional<bool> m_isLoggedIn;
};
