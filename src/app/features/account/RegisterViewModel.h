#pragma once

#include "features/account/SocialLoginViewModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class RegisterUserUseCase;

// Drives the registration screen: the e-mail and password form of its base, the repeated password
// with its validation and eye, and the registration (an anonymous account that is
// signed in gets the e-mail and password instead of a new account being made).
class RegisterViewModel : public SocialLoginViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString repeatPassword READ repeatPassword NOTIFY formChanged)
    Q_PROPERTY(QString repeatPasswordErrorText READ repeatPasswordErrorText NOTIFY formChanged)
    Q_PROPERTY(bool repeatPasswordObscured READ repeatPasswordObscured NOTIFY formChanged)
public:
    explicit RegisterViewModel(QObject* parent = nullptr);

    QString repeatPassword() const { return m_repeatPassword.text; }
    AuthError repeatPasswordError() const { return m_repeatPassword.error; }
    QString repeatPasswordErrorText() const;
    bool repeatPasswordObscured() const { return m_repeatPasswordObscured; }

    // Checks the repetition against the password as it is now; a later change of the password
    // does not check the repetition again.
    Q_INVOKABLE void repeatPasswordChanged(const QString& text);
    Q_INVOKABLE void repeatPasswordObscuredChanged(bool obscured);

    // Validates all three fields (all errors show at once) and, when they pass, registers.
    Q_INVOKABLE void registerUser();

private:
    FormField::Rule repeatRule() const;
    QCoro::Task<void> signUp();

    std::shared_ptr<RegisterUserUseCase> m_registerUser;
    FormField m_repeatPassword;
    bool m_repeatPasswordObscured = true;
};
