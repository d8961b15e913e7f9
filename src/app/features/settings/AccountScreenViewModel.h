#pragma once

#include "backend/model/user/UserResponse.h"
#include "core/BaseViewModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class CleanDataUseCase;
class DeviceDiscoverer;
class NotificationsService;
class StorageRepository;
class UserRepository;
struct FcmMessage;

// Drives the account page: the signed-in user as stored, the newsletter choice, the account's
// deletion and, once it is gone, the way out to the sign-in choice (`logout`).
class AccountScreenViewModel : public BaseViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasUser READ hasUser NOTIFY userChanged)
    Q_PROPERTY(bool hasEmail READ hasEmail NOTIFY userChanged)
    Q_PROPERTY(QString email READ email NOTIFY userChanged)
    Q_PROPERTY(bool verifiedEmail READ verifiedEmail NOTIFY userChanged)
    Q_PROPERTY(bool newsletterAllowed READ newsletterAllowed NOTIFY userChanged)
public:
    struct Services {
        std::shared_ptr<StorageRepository> storage;
        std::shared_ptr<UserRepository> users;
        std::shared_ptr<CleanDataUseCase> cleanData;
        std::shared_ptr<DeviceDiscoverer> discoverer;
        std::shared_ptr<NotificationsService> notifications;

        static Services fromRegistry();
    };

    explicit AccountScreenViewModel(QObject* parent = nullptr);
    AccountScreenViewModel(Services services, QObject* parent = nullptr);

    const std::optional<UserResponse>& user() const { return m_user; }
    bool hasUser() const { return m_user.has_value(); }
    bool hasEmail() const { return m_user && m_user->hasEmail(); }
    QString email() const { return hasEmail() ? m_user->email : QString(); }
    bool verifiedEmail() const { return m_user && m_user->verifiedEmail; }
    bool newsletterAllowed() const { return m_user && m_user->newsletterAllowed; }

    // The stored user, without asking the backend; from then on the user follows group changes.
    Q_INVOKABLE void start();
    // The user again from the backend, quietly (the parent may have confirmed the address in the
    // mail meanwhile). One asked for while one runs runs once after it.
    Q_INVOKABLE void reload();
    Q_INVOKABLE void updateNewsletter(bool allowed);
    // The confirmed deletion: the account at the backend, then everything local; `logout` follows
    // in every case the backend confirmed, also when cleaning up failed (that is shown first).
    Q_INVOKABLE void deleteAccount();

Q_SIGNALS:
    void userChanged();
    void logout();

private:
    QCoro::Task<void> refreshUser();
    QCoro::Task<void> leaveAccount();
    void setUser(std::optional<UserResponse> user);
    void onFcmMessage(const FcmMessage& message);

    Services m_services;
    std::optional<UserResponse> m_user;
    bool m_started = false;
    bool m_reloading = false;
    bool m_reloadAgain = false;
};
