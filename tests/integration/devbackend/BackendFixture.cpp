/*
 * Wraps a development backend process with an HTTP client that exists only once the process has
 * started. It offers helpers that register devices, sign up accounts and create subjects through
 * the public API, turning the answers into Session values. The helpers report failures to QtTest
 * with qFail and return empty values, so callers check for emptiness. errorOf and expectedError
 * use the same format, so a test can compare a reply with an expected status and error code as two
 * strings.
 */
#include "BackendFixture.h"

#include <nlohmann/json.hpp>

#include <QJsonDocument>
#include <QTest>

BackendFixture::BackendFixture(DevBackendProcess::Options options)
    : m_process(std::make_unique<DevBackendProcess>(std::move(options)))
{ }

bool BackendFixture::start(QString* error)
{
    // m_http needs the process's SSL configuration, so it is made only after a successful start;
    // the request helpers rely on it.
    if (!m_process->start(error))
        return false;
    m_http = std::make_unique<TestHttpClient>(m_process->sslConfiguration());
    return true;
}

QByteArray BackendFixture::json(const QJsonObject& object)
{
    // Compact form, so bodies carry no added whitespace.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString BackendFixture::errorOf(const TestHttpClient::Reply& reply)
{
    const QJsonObject body = reply.json().object();
    // A missing errorCode or status reads as -1.
    return QStringLiteral("HTTP %1, errorCode %2, status %3")
        .arg(reply.status)
        .arg(body.value(QStringLiteral("errorCode")).toInt(-1))
        .arg(body.value(QStringLiteral("status")).toInt(-1));
}

QString BackendFixture::expectedError(int status, int errorCode)
{
    // The body's status is expected to equal the HTTP status, so %1 appears twice:
    // expectedError(404, 7) gives "HTTP 404, errorCode 7, status 404".
    return QStringLiteral("HTTP %1, errorCode %2, status %1").arg(status).arg(errorCode);
}

QStringList BackendFixture::keyOrder(const QByteArray& objectText)
{
    // Parsing without exceptions yields a discarded value on bad text, which is not an object, so
    // the result is then an empty list; ordered_json keeps the keys in their order in the text.
    const auto parsed = nlohmann::ordered_json::parse(objectText.cbegin(), objectText.cend(), nullptr, false);
    QStringList keys;
    if (!parsed.is_object())
        return keys;
    for (const auto& item : parsed.items())
        keys.append(QString::fromStdString(item.key()));
    return keys;
}

QString BackendFixture::registerDevice(const QString& name)
{
    const auto reply = m_http->post(
        api(QStringLiteral("devices")), json({ { "deviceType", "MacBookPro18,3" }, { "name", name } }), key());
    if (reply.status != 200) {
        // qFail marks the current test failed but does not leave the function, so the empty uuid
        // is returned here.
        QTest::qFail(qPrintable(QStringLiteral("device registration answered %1: %2")
                                    .arg(reply.status)
                                    .arg(QString::fromUtf8(reply.body))),
            __FILE__, __LINE__);
        return {};
    }
    return reply.json().object().value(QStringLiteral("uuid")).toString();
}

// Missing fields give empty strings; both tokens come from the nested token object.
BackendFixture::Session BackendFixture::sessionFrom(const QJsonObject& user, const QString& deviceId)
{
    Session session;
    session.deviceId = deviceId;
    session.user = user;
    session.userId = user.value(QStringLiteral("appUserUUID")).toString();
    session.groupId = user.value(QStringLiteral("groupUUID")).toString();
    session.email = user.value(QStringLiteral("email")).toString();
    const QJsonObject token = user.value(QStringLiteral("token")).toObject();
    session.accessToken = token.value(QStringLiteral("accessToken")).toString();
    session.refreshToken = token.value(QStringLiteral("refreshToken")).toString();
    return session;
}

BackendFixture::Session BackendFixture::signUp(const QString& email, const QString& password)
{
    // Each sign-up registers a new device first; an empty uuid means that step failed and was
    // already reported.
    const QString deviceId = registerDevice();
    if (deviceId.isEmpty())
        return {};
    const auto reply = m_http->post(api(QStringLiteral("users/register/free")),
        json({ { "deviceUUID", deviceId }, { "username", email }, { "password", password },
            { "isNewsletterAllowed", false }, { "hasAppSpecificContent", false }, { "isMocAnonymousUser", false } }),
        key());
    if (reply.status != 200) {
        QTest::qFail(
            qPrintable(
                QStringLiteral("registration answered %1: %2").arg(reply.status).arg(QString::fromUtf8(reply.body))),
            __FILE__, __LINE__);
        return {};
    }
    return sessionFrom(reply.json().object(), deviceId);
}

QString BackendFixture::createSubject(const Session& session, const QString& name, const QString& avatarType)
{
    // Created in the session's group with its bearer token, so the session must come from a
    // successful sign-up.
    const auto reply = m_http->post(api(QStringLiteral("groups/%1/subjects").arg(session.groupId)),
        json({ { "name", name }, { "avatarType", avatarType } }), TestHttpClient::bearer(session.accessToken));
    if (reply.status != 200) {
        QTest::qFail(qPrintable(QStringLiteral("subject creation answered %1: %2")
                                    .arg(reply.status)
                                    .arg(QString::fromUtf8(reply.body))),
            __FILE__, __LINE__);
        return {};
    }
    return reply.json().object().value(QStringLiteral("uuid")).toString();
}
