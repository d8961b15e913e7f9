#pragma once

#include "core/BaseViewModel.h"
#include "ui/forms/AuthError.h"
#include "ui/forms/FormField.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class PlatformHelper;
class UserRepository;

// Drives the password reset: the e-mail with its validation, and the request for the reset mail
// in the platform's language. `loading` is true while the request is on its way; the screen shows
// no overlay for it but keeps its button waiting, so a second press sends no second mail.
class ResetPasswordViewModel : public BaseViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email NOTIFY formChanged)
    Q_PROPERTY(QString emailErrorText READ emailErrorText NOTIFY formChanged)
public:
    // Takes its services from the service registry.
    explicit ResetPasswordViewModel(QObject* parent = nullptr);

    QString email() const { return m_email.text; }
    AuthError emailError() const { return m_email.error; }
    QString emailErrorText() const;

    Q_INVOKABLE void emailChanged(const QString& text);
    Q_INVOKABLE void resetPasword();

Q_SIGNALS:
    void formChanged();
    // The backend took the request; the mail is on its way.
    void resetDone();

private:
    QCoro::Task<void> requestReset();

    std::shared_ptr<UserRepository> m_users;
    std::shared_ptr<PlatformHelper> m_platform;
    FormField m_email;
};
