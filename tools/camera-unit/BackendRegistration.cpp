/*
 * Registers the unit with the backend through a chain of POST calls, where each reply callback
 * starts the next step. It first creates the device, then either consumes a pairing code to join
 * that code's account or goes straight to generating a code, which joins a new anonymous account.
 * Each answer fills m_session with the device id, group and tokens, and registered carries the
 * session out at the end. A missing field or a failed call ends the chain with failed. deleteCode
 * is a separate, later call that uses the session's access token.
 */
#include "BackendRegistration.h"

#include <QUrlQuery>

// m_client is built from m_request's fields, so m_request must stay declared before m_client, as
// it is.
BackendRegistration::BackendRegistration(Request request, QObject* parent)
    : QObject(parent)
    , m_request(std::move(request))
    , m_client({ m_request.backend, m_request.apiKey, m_request.caFile })
{ }

void BackendRegistration::run()
{
    const nlohmann::ordered_json device { { "deviceType", m_request.deviceType.toStdString() },
        { "name", m_request.name.toStdString() }, { "capabilities", m_request.capabilities.toStdString() } };
    // The capabilities go out as a JSON string value holding the text, not as a nested object.
    post(QStringLiteral("devices"), device, [this](const nlohmann::ordered_json& reply) {
        m_session.deviceId = UnitBackendClient::textOf(reply, "uuid");
        // Status 200 here means the call itself succeeded but the answer lacked the field.
        if (m_session.deviceId.isEmpty()) {
            Q_EMIT failed(200, QStringLiteral("the backend gave no device id"));
            return;
        }
        if (m_request.pairingCode.isEmpty()) {
            // With no code to join, generate runs with an empty group, so the backend makes a new
            // account.
            generate();
            return;
        }
        const QString path = QStringLiteral("pairing_codes/consume");
        const nlohmann::ordered_json consume { { "deviceUUID", m_session.deviceId.toStdString() },
            { "code", m_request.pairingCode.toStdString() } };
        post(path, consume, [this, path](const nlohmann::ordered_json& answer) {
            if (!takeAccount(answer, path))
                return;
            // generateCode only matters after a code was consumed; without a pairing code a code
            // is always generated.
            if (m_request.generateCode)
                generate();
            else
                Q_EMIT registered(m_session, QString());
        });
    });
}

void BackendRegistration::generate()
{
    // Without an account of its own the backend makes a new anonymous one for the device.
    nlohmann::ordered_json body { { "deviceUUID", m_session.deviceId.toStdString() } };
    if (!m_session.groupId.isEmpty())
        body["groupUUID"] = m_session.groupId.toStdString();
    const QString path = QStringLiteral("pairing_codes/generate");
    post(path, body, [this, path](const nlohmann::ordered_json& answer) {
        const QString code = UnitBackendClient::textOf(answer, "code");
        // The code is read first but checked only after the account, so when both are missing, the
        // missing account is the failure reported.
        if (!takeAccount(answer, path))
            return;
        if (code.isEmpty()) {
            Q_EMIT failed(200, path + QStringLiteral(": the backend gave no code"));
            return;
        }
        Q_EMIT registered(m_session, code);
    });
}

bool BackendRegistration::takeAccount(const nlohmann::ordered_json& answer, const QString& path)
{
    const auto user = answer.find("user");
    // When user is missing or not an object, token is set to user only so that the check below
    // short-circuits before token is used.
    const auto token = user == answer.end() || !user->is_object() ? user : user->find("token");
    if (user == answer.end() || !user->is_object() || token == user->end() || !token->is_object()
        || UnitBackendClient::textOf(*user, "groupUUID").isEmpty()) {
        Q_EMIT failed(200, path + QStringLiteral(": the backend gave no account"));
        return false;
    }
    // Only the group is required; token strings are kept as they come, even when empty.
    m_session.groupId = UnitBackendClient::textOf(*user, "groupUUID");
    m_session.accessToken = UnitBackendClient::textOf(*token, "accessToken");
    m_session.refreshToken = UnitBackendClient::textOf(*token, "refreshToken");
    return true;
}

void BackendRegistration::deleteCode(const QString& code)
{
    // Unlike the registration posts, deletion sends the session's access token, so it works only
    // after registered.
    m_client.remove(
        QStringLiteral("pairing_codes"), QUrlQuery { { QStringLiteral("pairingCode"), code } }, m_session.accessToken,
        [this](const nlohmann::ordered_json&) { Q_EMIT codeDeleted(); },
        [this](int status, const QString& error) { fail(status, error); });
}

void BackendRegistration::post(
    const QString& path, const nlohmann::ordered_json& body, UnitBackendClient::Reply onReply)
{
    // Joining an account happens before the unit has its session: the API key is all it shows.
    m_client.post(
        path, body, QString(), std::move(onReply), [this](int status, const QString& error) { fail(status, error); });
}

void BackendRegistration::fail(int status, const QString& error)
{
    Q_EMIT failed(status, error);
}
