#pragma once

#include "features/account/SocialLoginViewModel.h"
#include "ui/forms/AuthError.h"
#include "ui/forms/FormField.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class RegisterUserUseCase;

// Drives the registration screen: e-mail, password and the repeated password with their
// validation and eyes, the newsletter consent, and the registration (an anonymous account that is
// signed in gets the e-mail and password instead of a new account being made).
class RegisterViewModel : public SocialLoginViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email NOTIFY formChanged)
    Q_PROPERTY(QString emailErrorText READ emailErrorText NOTIFY formChanged)
    Q_PROPERTY(QString password READ password NOTIFY formChanged)
    Q_PROPERTY(QString passwordErrorText READ passwordErrorText NOTIFY formChanged)
    Q_PROPERTY(bool passwordObscured READ passwordObscured NOTIFY formChanged)
    Q_PROPERTY(QString repeatPassword READ repeatPassword NOTIFY formChanged)
    Q_PROPERTY(QString repeatPasswordErrorText READ repeatPasswordErrorText NOTIFY formChanged)
    Q_PROPERTY(bool repeatPasswordObscured READ repeatPasswordObscured NOTIFY formChanged)
    Q_PROPERTY(bool newsletter READ newsletter NOTIFY formChanged)
public:
    explicit RegisterViewModel(QObject* parent = nullptr);

    QString email() const { return m_email.text; }
    AuthError emailError() const { return m_email.error; }
    QString emailErrorText() const;
    QString password() const { return m_password.text; }
    AuthError passwordError() const { return m_password.error; }
    QString passwordErrorText() const;
    bool passwordObscured() const { return m_passwordObscured; }
    QString repeatPassword() const { return m_repeatPassword.text; }
    AuthError repeatPasswordError() const { return m_repeatPassword.error; }
    QString repeatPasswordErrorText() const;
    bool repeatPasswordObscured() const { return m_repeatPasswordObscured; }
    bool newsletter() const { return m_newsletter; }

    Q_INVOKABLE void emailChanged(const QString& text);
    Q_INVOKABLE void passwordChanged(const QString& text);
    // Checks the repetition against the password as it is now; a later change of the password
    // does not check the repetition again.
    Q_INVOKABLE void repeatPasswordChanged(const QString& text);
    Q_INVOKABLE void passwordObscuredChanged(bool obscured);
    Q_INVOKABLE void repeatPasswordObscuredChanged(bool obscured);
    Q_INVOKABLE void newsletterChanged(bool newsletter);

    // Validates all three fields (all errors show at once) and, when they pass, registers.
    Q_INVOKABLE void registerUser();

Q_SIGNALS:
    void formChanged();

private:
    FormField::Rule repeatRule() const;
    QCoro::Task<void> signUp();

    std::shared_ptr<RegisterUserUseCase> m_registerUser;
    FormField m_email;
    FormField m_password;
    FormField m_repeatPassword;
    bool m_passwordObscured = true;
    bool m_repeatPasswordObscured = true;
    bool m_newsletter = false;
};
