/*
 * Drives the development backend the way the test control and a signed-in device would, and starts
 * camera units that pair through it. Each request uses a fresh TestHttpClient built from the
 * backend's SSL configuration, sends a JSON body and, for most calls, reads back one field of the
 * reply. useBroker writes the broker's port and credentials into the backend's server settings.
 * pairUnit gets a new pairing code, builds the unit's command line from the broker's address and
 * credentials, and waits for the unit to register.
 */
#include "PairedAccount.h"

#include <QJsonDocument>

PairedAccount::PairedAccount(DevBackendProcess& backend, const MosquittoProcess& broker)
    : m_backend(backend)
    , m_broker(broker)
{ }

TestHttpClient PairedAccount::control() const
{
    return TestHttpClient(m_backend.sslConfiguration());
}

QJsonObject PairedAccount::post(const QUrl& url, const QJsonObject& body, const TestHttpClient::Headers& headers)
{
    // A reply that is not a JSON object becomes an empty object, so callers reading "uuid" or
    // "code" get an empty string on failure.
    return control().post(url, QJsonDocument(body).toJson(), headers).json().object();
}

bool PairedAccount::useBroker()
{
    // 1883 is the plain MQTT port and is not served by the test broker; clients reach it only
    // through sslPort, its TLS listener.
    const QJsonObject broker { { QStringLiteral("hostname"), QStringLiteral("localhost") },
        { QStringLiteral("password"), m_broker.password() }, { QStringLiteral("port"), 1883 },
        { QStringLiteral("sslPort"), int(m_broker.port()) }, { QStringLiteral("user"), m_broker.user() } };
    const auto reply = control().put(m_backend.controlUrl(QStringLiteral("settings")),
        QJsonDocument(QJsonObject { { QStringLiteral("mqttServer"), broker } }).toJson());
    // Any status other than 200 counts as failure.
    return reply.status == 200;
}

QJsonObject PairedAccount::createAccount(const QString& email)
{
    return post(m_backend.controlUrl(QStringLiteral("accounts")),
        { { QStringLiteral("email"), email }, { QStringLiteral("password"), QLatin1String(kPassword) } });
}

QString PairedAccount::createSubject(const QString& groupId, const QString& name)
{
    return post(m_backend.controlUrl(QStringLiteral("subjects")),
        { { QStringLiteral("groupUUID"), groupId }, { QStringLiteral("name"), name } })
        .value(QStringLiteral("uuid"))
        .toString();
}

QString PairedAccount::pairingCode(const QString& deviceId, const QString& groupId)
{
    return post(m_backend.apiUrl(QStringLiteral("pairing_codes/generate")),
        { { QStringLiteral("deviceUUID"), deviceId }, { QStringLiteral("groupUUID"), groupId } },
        TestHttpClient::apiKey(m_backend.apiKey()))
        .value(QStringLiteral("code"))
        .toString();
}

std::unique_ptr<CameraUnitProcess> PairedAccount::pairUnit(const QString& stationId, const QString& groupId,
    const QString& subjectId, const QString& name, QString* unitId, QStringList extra)
{
    // Each call asks the backend for a new pairing code, so no two units share one.
    QStringList arguments { QStringLiteral("--broker"), QStringLiteral("mqtts://localhost:%1").arg(m_broker.port()),
        QStringLiteral("--ca-file"), m_broker.caFile(), QStringLiteral("--user"), m_broker.user(),
        QStringLiteral("--password"), m_broker.password(), QStringLiteral("--backend"),
        m_backend.baseUrl().toString(), QStringLiteral("--api-key"), m_backend.apiKey(),
        QStringLiteral("--pairing-code"), pairingCode(stationId, groupId), QStringLiteral("--subject"), subjectId,
        QStringLiteral("--name"), name, QStringLiteral("--ice-address"), QStringLiteral("127.0.0.1") };
    // A unit gets synthetic audio unless the extra arguments name an audio source. The extra
    // arguments are appended after the built ones.
    if (!extra.contains(QStringLiteral("--audio-source")))
        arguments << QStringLiteral("--synthetic-audio");
    auto unit = std::make_unique<CameraUnitProcess>(arguments + extra);
    // A unit that never registers is still returned so the caller can inspect it, and unitId is
    // left unchanged.
    if (!unit->waitForEvent("registered"))
        return unit;
    // If several "registered" events were recorded, the device id of the last one ends up in
    // unitId. A null unitId skips the lookup.
    for (const auto& event : unit->events()) {
        if (event.value("event", "") == "registered" && unitId)
            *unitId = QString::fromStdString(event.value("deviceId", ""));
    }
    return unit;
}
