#pragma once

#include "DevBackendProcess.h"
#include "TestHttpClient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>

// One development backend for a test class, with a client that trusts its certificate and shortcuts
// for the steps most tests start with. A shortcut that fails records a test failure and returns empty
// values; the caller checks them.
class BackendFixture {
public:
    struct Session {
        QString deviceId;
        QString userId;
        QString groupId;
        QString email;
        QString accessToken;
        QString refreshToken;
        QJsonObject user;
        bool isValid() const { return !accessToken.isEmpty(); }
    };

    explicit BackendFixture(DevBackendProcess::Options options = {});

    // Starts the backend; false with the reason in error.
    bool start(QString* error);

    DevBackendProcess& process() { return *m_process; }
    TestHttpClient& http() { return *m_http; }
    QUrl api(const QString& path) const { return m_process->apiUrl(path); }
    QUrl control(const QString& path) const { return m_process->controlUrl(path); }
    TestHttpClient::Headers key() const { return TestHttpClient::apiKey(m_process->apiKey()); }

    // POST devices with the API key; the new device's "uuid".
    QString registerDevice(const QString& name = QStringLiteral("Parent Mac"));
    // A new device and a new e-mail account registered on it.
    Session signUp(const QString& email, const QString& password = QStringLiteral("secret-123"));
    // POST groups/{groupId}/subjects; the new subject's "uuid".
    QString createSubject(
        const Session& session, const QString& name, const QString& avatarType = QStringLiteral("DEFAULT_1"));

    static QByteArray json(const QJsonObject& object);
    // "HTTP <status>, errorCode <code>, status <status in body>" of an error answer, for QCOMPARE with
    // expectedError: one comparison shows all three when they differ.
    static QString errorOf(const TestHttpClient::Reply& reply);
    static QString expectedError(int status, int errorCode);
    static Session sessionFrom(const QJsonObject& user, const QString& deviceId);
    // The top-level keys of a JSON object text, in the order they were written.
    static QStringList keyOrder(const QByteArray& objectText);

private:
    std::unique_ptr<DevBackendProcess> m_process;
    std::unique_ptr<TestHttpClient> m_http;
};
