#pragma once

#include "core/BaseViewModel.h"
#include "ui/forms/AuthError.h"
#include "ui/forms/FormField.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class DeviceRepository;
class GoogleSignInHelper;
class NotificationsRepository;
class PreferenceStore;
class SignInState;
class UserRepository;

// Base of the sign-in and registration view models: the e-mail and password fields both forms
// have (with their validation, the password's eye and the newsletter box), the Google sign-in, and
// what every way of signing in ends with (the push token handed to the new account, the session
// marked signed in, `authEvent`). Takes its services from the service registry.
class SocialLoginViewModel : public BaseViewModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool googleAvailable READ googleAvailable CONSTANT)
    Q_PROPERTY(QString email READ email NOTIFY formChanged)
    Q_PROPERTY(QString emailErrorText READ emailErrorText NOTIFY formChanged)
    Q_PROPERTY(QString password READ password NOTIFY formChanged)
    Q_PROPERTY(QString passwordErrorText READ passwordErrorText NOTIFY formChanged)
    Q_PROPERTY(bool passwordObscured READ passwordObscured NOTIFY formChanged)
    Q_PROPERTY(bool newsletter READ newsletter NOTIFY formChanged)
public:
    explicit SocialLoginViewModel(QObject* parent = nullptr);

    QString email() const { return m_email.text; }
    AuthError emailError() const { return m_email.error; }
    QString emailErrorText() const;
    QString password() const { return m_password.text; }
    AuthError passwordError() const { return m_password.error; }
    QString passwordErrorText() const;
    bool passwordObscured() const { return m_passwordObscured; }
    bool newsletter() const { return m_newsletter; }

    Q_INVOKABLE void emailChanged(const QString& text);
    Q_INVOKABLE void passwordChanged(const QString& text);
    Q_INVOKABLE void passwordObscuredChanged(bool obscured);
    Q_INVOKABLE void newsletterChanged(bool newsletter);

    // False when this build has no Google client: the screens then offer no Google sign-in.
    bool googleAvailable() const;

    // Opens Google's sign-in in the browser; no overlay while the user is there. Cancelled there,
    // nothing happens; signed in, the account is signed in here too.
    Q_INVOKABLE void googleLogin();

Q_SIGNALS:
    // Once per sign-in that completed; the session is stored and marked signed in by then.
    void authEvent();
    void formChanged();

protected:
    // Validates the e-mail and the password for a submit (both, so both errors show); true when
    // both pass.
    bool validateCredentials();
    // The text of a field's error in the screens' language.
    QString errorText(AuthError error) const;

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
    FormField m_email;
    FormField m_password;
    bool m_passwordObscured = true;
    bool m_newsletter = false;

private:
    QCoro::Task<void> continueGoogleLogin(QString idToken);
};
