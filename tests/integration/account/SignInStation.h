#pragma once

#include "DevBackendProcess.h"
#include "HttpFixture.h"
#include "RecordingPlatformHelper.h"
#include "TestHttpClient.h"

#include "backend/google/DesktopGoogleSignInHelper.h"
#include "backend/push/PushChannel.h"
#include "backend/repository/DeviceRepositoryImpl.h"
#include "backend/repository/NotificationsRepositoryImpl.h"
#include "backend/repository/UserRepositoryImpl.h"
#include "backend/storage/SignInState.h"
#include "backend/usecase/RegisterUserUseCase.h"
#include "core/ServiceRegistry.h"
#include "core/platform/PlatformHelper.h"
#include "l10n/LocalizationScope.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

// What the sign-in screens' view models find in the registry, made as start-up makes it, against
// one development backend over HTTPS (its test authority trusted through WIMSY_CA_FILE), with the
// backend's own identity provider for Google. Each station has a store of its own; the backend's
// request journal starts empty.
class SignInStation {
public:
    static inline const QString password = QStringLiteral("Secret-pass-1");

    explicit SignInStation(DevBackendProcess& backend, const QString& localeName = QStringLiteral("en_GB"))
        : m_backend(backend)
    {
        qputenv("WIMSY_CA_FILE", backend.certificates()->caCertificateFile().toUtf8());
        qputenv("WIMSY_API_KEY", backend.apiKey().toUtf8());
        http = std::make_unique<HttpFixture>(backend.baseUrl().toString());
        auto& registry = ServiceRegistry::instance();
        registry.registerSingletonSafe(std::make_shared<LocalizationScope>(QStringList { QStringLiteral("en") }));
        registry.registerSingletonSafe<PlatformHelper>(std::make_shared<RecordingPlatformHelper>(localeName));
        storage = registry.getShared<StorageRepository>();
        users
            = std::make_shared<UserRepositoryImpl>(http->client, storage, http->store, std::make_shared<PushChannel>());
        registry.registerSingletonSafe<UserRepository>(users);
        devices = std::make_shared<DeviceRepositoryImpl>(http->client, http->store);
        registry.registerSingletonSafe<DeviceRepository>(devices);
        registry.registerSingletonSafe<NotificationsRepository>(
            std::make_shared<NotificationsRepositoryImpl>(http->client, http->store));
        registry.registerSingletonSafe(signInState);
        registry.registerSingletonSafe(std::make_shared<RegisterUserUseCase>(devices, users, storage));
        const QString base = backend.baseUrl().toString();
        google = std::make_shared<DesktopGoogleSignInHelper>(
            DesktopGoogleSignInHelper::Settings { QStringLiteral("wimsy-lite-desktop"), QString(),
                QUrl(base + QStringLiteral("oauth2/authorize")), QUrl(base + QStringLiteral("oauth2/token")) },
            http->client->options().ssl);
        registry.registerSingletonSafe<GoogleSignInHelper>(google);
        control().remove(backend.controlUrl(QStringLiteral("requests")));
    }

    TestHttpClient control() const { return TestHttpClient(m_backend.sslConfiguration()); }

    // An account with this e-mail and `password`, made on the backend's side as another device would.
    void createAccount(const QString& email)
    {
        const QJsonObject body { { QStringLiteral("email"), email }, { QStringLiteral("password"), password } };
        control().post(m_backend.controlUrl(QStringLiteral("accounts")), QJsonDocument(body).toJson());
    }
    // An anonymous account of this installation, signed in and stored as a pairing leaves it.
    UserResponse signInAnonymously()
    {
        const QString deviceId = *QCoro::waitFor(devices->getDeviceId()).value();
        const QJsonObject body { { QStringLiteral("deviceUUID"), deviceId } };
        const auto reply
            = control().post(m_backend.controlUrl(QStringLiteral("accounts")), QJsonDocument(body).toJson());
        const UserResponse user = UserResponse::fromMap(nlohmann::ordered_json::parse(reply.body.toStdString()));
        QCoro::waitFor(users->updateUser(user));
        control().remove(m_backend.controlUrl(QStringLiteral("requests")));
        return user;
    }
    std::optional<UserResponse> storedUser() { return *QCoro::waitFor(storage->getUser()).value(); }

    // The requests the backend answered since the station was made whose path ends with pathEnd.
    QList<QJsonObject> requests(const QString& pathEnd) const
    {
        QList<QJsonObject> found;
        const QJsonArray all = control().get(m_backend.controlUrl(QStringLiteral("requests"))).json().array();
        for (const QJsonValue& entry : all) {
            if (entry.toObject().value(QStringLiteral("path")).toString().endsWith(pathEnd))
                found.append(entry.toObject());
        }
        return found;
    }
    QJsonArray mails() const { return control().get(m_backend.controlUrl(QStringLiteral("mails"))).json().array(); }

    std::unique_ptr<HttpFixture> http;
    std::shared_ptr<StorageRepository> storage;
    std::shared_ptr<UserRepositoryImpl> users;
    std::shared_ptr<DeviceRepositoryImpl> devices;
    std::shared_ptr<SignInState> signInState = std::make_shared<SignInState>();
    std::shared_ptr<DesktopGoogleSignInHelper> google;

private:
    DevBackendProcess& m_backend;
};
