#pragma once

#include "features/account/SocialLoginViewModel.h"
#include "ui/forms/AuthError.h"
#include "ui/forms/FormField.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

// Drives the login screen: e-mail and password with their validation, the eye of the password
// field, the newsletter box (not sent: the login has no such field) and the login itself.
class LoginViewModel : public SocialLoginViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email NOTIFY formChanged)
    Q_PROPERTY(QString emailErrorText READ emailErrorText NOTIFY formChanged)
    Q_PROPERTY(QString password READ password NOTIFY formChanged)
    Q_PROPERTY(QString passwordErrorText READ passwordErrorText NOTIFY formChanged)
    Q_PROPERTY(bool passwordObscured READ passwordObscured NOTIFY formChanged)
    Q_PROPERTY(bool newsletter READ newsletter NOTIFY formChanged)
public:
    explicit LoginViewModel(QObject* parent = nullptr);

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

    // Validates both fields (all errors show at once) and, when they pass, signs in.
    Q_INVOKABLE void login();

Q_SIGNALS:
    void formChanged();

private:
    QCoro::Task<void> signIn();

    FormField m_email;
    FormField m_password;
    bool m_passwordObscured = true;
    bool m_newsletter = false;
};
