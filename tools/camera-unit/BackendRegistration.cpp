#include "BackendRegistration.h"

#include <QNetworkReply>
#include <QSslConfiguration>
#include <QUrlQuery>

namespace {
const QString kApiPrefix = QStringLiteral("wimsy2-controller/v1/");

QString textOf(const nlohmann::ordered_json& object, const char* key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}
} // namespace

BackendRegistration::BackendRegistration(Request request, QObject* parent)
    : QObject(parent)
    , m_request(std::move(request))
{ }

void BackendRegistration::run()
{
    const nlohmann::ordered_json device { { "deviceType", m_request.deviceType.toStdString() },
        { "name", m_request.name.toStdString() }, { "capabilities", m_request.capabilities.toStdString() } };
    post(QStringLiteral("devices"), device, [this](const nlohmann::ordered_json& reply) {
        m_session.deviceId = textOf(reply, "uuid");
        if (m_session.deviceId.isEmpty()) {
            Q_EMIT failed(200, QStringLiteral("the backend gave no device id"));
            return;
        }
        if (m_request.pairingCode.isEmpty()) {
            generate();
            return;
        }
        const QString path = QStringLiteral("pairing_codes/consume");
        const nlohmann::ordered_json consume { { "deviceUUID", m_session.deviceId.toStdString() },
            { "code", m_request.pairingCode.toStdString() } };
        post(path, consume, [this, path](const nlohmann::ordered_json& answer) {
            if (!takeAccount(answer, path))
                return;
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
        const QString code = textOf(answer, "code");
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
    const auto token = user == answer.end() || !user->is_object() ? user : user->find("token");
    if (user == answer.end() || !user->is_object() || token == user->end() || !token->is_object()
        || textOf(*user, "groupUUID").isEmpty()) {
        Q_EMIT failed(200, path + QStringLiteral(": the backend gave no account"));
        return false;
    }
    m_session.groupId = textOf(*user, "groupUUID");
    m_session.accessToken = textOf(*token, "accessToken");
    m_session.refreshToken = textOf(*token, "refreshToken");
    return true;
}

void BackendRegistration::deleteCode(const QString& code)
{
    QUrl url = m_request.backend.resolved(QUrl(kApiPrefix + QStringLiteral("pairing_codes")));
    url.setQuery(QUrlQuery { { QStringLiteral("pairingCode"), code } });
    QNetworkRequest deletion = request(QString());
    deletion.setUrl(url);
    deletion.setRawHeader("Authorization", "Bearer " + m_session.accessToken.toUtf8());
    handle(m_network.deleteResource(deletion), QStringLiteral("pairing_codes"),
        [this](const nlohmann::ordered_json&) { Q_EMIT codeDeleted(); });
}

QNetworkRequest BackendRegistration::request(const QString& path) const
{
    QNetworkRequest request(m_request.backend.resolved(QUrl(kApiPrefix + path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("X-API-Key", m_request.apiKey.toUtf8());
    if (!m_request.caFile.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(m_request.caFile);
        request.setSslConfiguration(ssl);
    }
    return request;
}

void BackendRegistration::post(const QString& path, const nlohmann::ordered_json& body, Reply onReply)
{
    handle(m_network.post(request(path), QByteArray::fromStdString(body.dump())), path, std::move(onReply));
}

void BackendRegistration::handle(QNetworkReply* reply, const QString& path, Reply onReply)
{
    connect(reply, &QNetworkReply::finished, this, [this, reply, path, onReply = std::move(onReply)] {
        reply->deleteLater();
        const QByteArray text = reply->readAll();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError) {
            Q_EMIT failed(status,
                path + QStringLiteral(": ") + reply->errorString() + QStringLiteral(" ") + QString::fromUtf8(text));
            return;
        }
        // An empty answer (a deletion) is an empty object.
        const auto parsed = text.isEmpty() ? nlohmann::ordered_json::object()
                                           : nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
        if (!parsed.is_object()) {
            Q_EMIT failed(status, path + QStringLiteral(": not a JSON object"));
            return;
        }
        onReply(parsed);
    });
}
