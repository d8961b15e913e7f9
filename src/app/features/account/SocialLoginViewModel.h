#pragma once

#include "core/BaseViewModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class DeviceRepository;
class GoogleSignInHelper;
class NotificationsRepository;
class PreferenceStore;
class SignInState;
class UserRepository;

// Base of the sign-in and registration view models: the Google sign-in, and what every way of
// signing in ends with (the push token handed to the new account, the session marked signed in,
// `authEvent`). Takes its services from the service registry.
class SocialLoginViewModel : public BaseViewModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool googleAvailable READ googleAvailable CONSTANT)
public:
    explicit SocialLoginViewModel(QObject* parent = nullptr);

    // False when this build has no Google client: the screens then offer no Google sign-in.
    bool googleAvailable() const;

    // Opens Google's sign-in in the browser; no overlay while the user is there. Cancelled there,
    // nothing happens; signed in, the account is signed in here too.
    Q_INVOKABLE void googleLogin();

Q_SIGNALS:
    // Once per sign-in that completed; the session is stored and marked signed in by then.
    void authEvent();

protected:
    // Hands the stored push token to the backend for the new account. Its failure is logged and
    // does not undo the sign-in: the session is stored already.
    QCoro::Task<void> updateFcmToken();
    // The session started: the router's sign-in flag, then authEvent.
    void signedIn();
    void onDispose() override;

    std::shared_ptr<UserRepository> m_users;
    std::shared_ptr<DeviceRepository> m_devices;
    std::shared_ptr<PreferenceStore> m_preferences;
    std::shared_ptr<NotificationsRepository> m_notifications;
    std::shared_ptr<GoogleSignInHelper> m_google;
    std::shared_ptr<SignInState> m_signInState;

private:
    QCoro::Task<void> continueGoogleLogin(QString idToken);
};
