#pragma once

#include "features/account/SocialLoginViewModel.h"

#include <QtQml/qqmlregistration.h>

// Drives the login screen: the e-mail and password form of its base (the newsletter box is not
// sent: the login has no such field) and the login itself.
class LoginViewModel : public SocialLoginViewModel {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit LoginViewModel(QObject* parent = nullptr);

    // Validates both fields (all errors show at once) and, when they pass, signs in.
    Q_INVOKABLE void login();

private:
    QCoro::Task<void> signIn();
};
