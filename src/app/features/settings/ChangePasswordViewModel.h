#pragma once

#include "core/BaseViewModel.h"
#include "ui/forms/FormField.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class UserRepository;

// Drives the change of password: the current password (not checked here: the backend knows it),
// the new one with the password rules and its repetition, each with its eye; `done` when the
// backend took the new password.
class ChangePasswordViewModel : public BaseViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString currentPassword READ currentPassword NOTIFY formChanged)
    Q_PROPERTY(bool currentPasswordObscured READ currentPasswordObscured NOTIFY formChanged)
    Q_PROPERTY(QString newPassword READ newPassword NOTIFY formChanged)
    Q_PROPERTY(bool newPasswordObscured READ newPasswordObscured NOTIFY formChanged)
    Q_PROPERTY(QString newPasswordErrorText READ newPasswordErrorText NOTIFY formChanged)
    Q_PROPERTY(QString repeatPassword READ repeatPassword NOTIFY formChanged)
    Q_PROPERTY(bool repeatPasswordObscured READ repeatPasswordObscured NOTIFY formChanged)
    Q_PROPERTY(QString repeatPasswordErrorText READ repeatPasswordErrorText NOTIFY formChanged)
public:
    explicit ChangePasswordViewModel(QObject* parent = nullptr);
    explicit ChangePasswordViewModel(std::shared_ptr<UserRepository> users, QObject* parent = nullptr);

    QString currentPassword() const { return m_currentPassword; }
    bool currentPasswordObscured() const { return m_currentPasswordObscured; }
    QString newPassword() const { return m_newPassword.text; }
    bool newPasswordObscured() const { return m_newPasswordObscured; }
    AuthError newPasswordError() const { return m_newPassword.error; }
    QString newPasswordErrorText() const;
    QString repeatPassword() const { return m_repeatPassword.text; }
    bool repeatPasswordObscured() const { return m_repeatPasswordObscured; }
    AuthError repeatPasswordError() const { return m_repeatPassword.error; }
    QString repeatPasswordErrorText() const;

    Q_INVOKABLE void currentPasswordChanged(const QString& text);
    Q_INVOKABLE void currentPasswordObscuredChanged(bool obscured);
    Q_INVOKABLE void newPasswordChanged(const QString& text);
    Q_INVOKABLE void newPasswordObscuredChanged(bool obscured);
    // Checks the repetition against the new password as it is now.
    Q_INVOKABLE void repeatPasswordChanged(const QString& text);
    Q_INVOKABLE void repeatPasswordObscuredChanged(bool obscured);

    // Checks the new password and its repetition, an empty one refused as on every form, and only
    // when both pass asks the backend.
    Q_INVOKABLE void changePassword();

Q_SIGNALS:
    void formChanged();
    void done();

private:
    FormField::Rule repeatRule() const;
    QString errorText(AuthError error) const;

    std::shared_ptr<UserRepository> m_users;
    QString m_currentPassword;
    bool m_currentPasswordObscured = true;
    FormField m_newPassword;
    bool m_newPasswordObscured = true;
    FormField m_repeatPassword;
    bool m_repeatPasswordObscured = true;
};
