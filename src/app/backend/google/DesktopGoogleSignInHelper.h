#pragma once

#include "backend/google/GoogleBrowserSignIn.h"
#include "backend/repository/GoogleSignInHelper.h"

#include <QObject>
#include <QPointer>
#include <QSslConfiguration>

#include <memory>

struct BuildVariant;

// Google sign-in on the desktop: the user signs in in the system browser and the station keeps
// nothing of Google's session afterwards, so there is never anything to sign out of. One sign-in
// waits at a time: a new one, or cancelSignIn (the screen went away), ends the one before silently.
class DesktopGoogleSignInHelper : public GoogleSignInHelper {
public:
    using Settings = GoogleBrowserSignIn::Settings;

    DesktopGoogleSignInHelper(Settings settings, QSslConfiguration ssl);
    ~DesktopGoogleSignInHelper() override;

    // The variant's client and endpoints.
    static Settings settingsOf(const BuildVariant& variant);

    // How long a finished sign-in keeps its listener's last answer (the browser's page) going.
    static constexpr int pageGraceMs = 2000;

    bool isAvailable() const override { return !m_settings.clientId.isEmpty(); }
    QCoro::Task<std::optional<QString>> signInForIdToken() override;
    void cancelSignIn() override;
    QCoro::Task<bool> isSignedIn() override { co_return false; }
    QCoro::Task<void> signOut() override { co_return; }

private:
    Settings m_settings;
    QSslConfiguration m_ssl;
    // Parent of the sign-ins, so none outlives the helper.
    std::unique_ptr<QObject> m_owner;
    QPointer<GoogleBrowserSignIn> m_current;
};
