#include "BackendRegistration.h"

#include <QFile>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace {
const QString kApiPrefix = QStringLiteral("wimsy2-controller/v1/");
}

BackendRegistration::BackendRegistration(Request request, QObject* parent)
    : QObject(parent)
    , m_request(std::move(request))
{ }

void BackendRegistration::run()
{
    const nlohmann::ordered_json device { { "deviceType", m_request.deviceType.toStdString() },
        { "name", m_request.name.toStdString() }, { "capabilities", m_request.capabilities.toStdString() } };
    post(QStringLiteral("devices"), device, [this](const nlohmann::ordered_json& reply) {
        const QString deviceId = QString::fromStdString(reply.value("uuid", std::string()));
        if (deviceId.isEmpty()) {
            Q_EMIT failed(QStringLiteral("the backend gave no device id"));
            return;
        }
        const nlohmann::ordered_json consume { { "deviceUUID", deviceId.toStdString() },
            { "code", m_request.pairingCode.toStdString() } };
        post(QStringLiteral("pairing_codes/consume"), consume, [this, deviceId](const nlohmann::ordered_json& paired) {
            const auto user = paired.find("user");
            const QString groupId = user == paired.end() || !user->is_object()
                ? QString()
                : QString::fromStdString(user->value("groupUUID", std::string()));
            if (groupId.isEmpty()) {
                Q_EMIT failed(QStringLiteral("the backend gave no group id"));
                return;
            }
            Q_EMIT registered(deviceId, groupId);
        });
    });
}

void BackendRegistration::post(
    const QString& path, const nlohmann::ordered_json& body, std::function<void(const nlohmann::ordered_json&)> onReply)
{
    QNetworkRequest request(m_request.backend.resolved(QUrl(kApiPrefix + path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("X-API-Key", m_request.apiKey.toUtf8());
    if (!m_request.caFile.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(m_request.caFile);
        request.setSslConfiguration(ssl);
    }
    QNetworkReply* reply = m_network.post(request, QByteArray::fromStdString(body.dump()));
    connect(reply, &QNetworkReply::finished, this, [this, reply, path, onReply = std::move(onReply)] {
        reply->deleteLater();
        const QByteArray text = reply->readAll();
        if (reply->error() != QNetworkReply::NoError) {
            Q_EMIT failed(
                path + QStringLiteral(": ") + reply->errorString() + QStringLiteral(" ") + QString::fromUtf8(text));
            return;
        }
        const auto parsed = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
        if (!parsed.is_object()) {
            Q_EMIT failed(path + QStringLiteral(": not a JSON object"));
            return;
        }
        onReply(parsed);
    });
}
