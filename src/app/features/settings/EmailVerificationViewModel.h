#pragma once

#include "core/BaseViewModel.h"

#include <QtQml/qqmlregistration.h>

#include <memory>

class UserRepository;

// Drives the e-mail verification dialog: the newsletter choice and the request for the
// verification mail; `done` once the backend sent it.
class EmailVerificationViewModel : public BaseViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool newsletter READ newsletter WRITE setNewsletter NOTIFY newsletterChanged)
public:
    explicit EmailVerificationViewModel(QObject* parent = nullptr);
    explicit EmailVerificationViewModel(std::shared_ptr<UserRepository> users, QObject* parent = nullptr);

    bool newsletter() const { return m_newsletter; }
    void setNewsletter(bool newsletter);

    // One press, one mail: a press while the request runs is ignored.
    Q_INVOKABLE void verifyEmail();

Q_SIGNALS:
    void newsletterChanged();
    void done();

private:
    std::shared_ptr<UserRepository> m_users;
    bool m_newsletter = false;
};
