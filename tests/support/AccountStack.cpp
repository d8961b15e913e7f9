/*
 * Brings up mosquitto and the development backend for a test account, with the backend reusing the
 * broker's certificate authority. It then writes the broker's address and credentials into the
 * backend's server settings through the test-control API. start must succeed before
 * exportStationEnvironment, unitArguments or control, which all read the running backend. stop,
 * which the destructor also runs, stops the backend before the broker.
 */
#include "AccountStack.h"

#include <QJsonDocument>
#include <QJsonObject>

AccountStack::AccountStack(QStringList backendArguments)
    : m_backendArguments(std::move(backendArguments))
{ }

AccountStack::~AccountStack()
{
    stop();
}

bool AccountStack::start(QString* error)
{
    // The broker goes first because the backend's options point at the broker's certificates,
    // which must already exist.
    if (!m_broker.start(error))
        return false;
    DevBackendProcess::Options options;
    options.certificates = &m_broker.certificates();
    options.extraArguments = m_backendArguments;
    m_backend = std::make_unique<DevBackendProcess>(options);
    if (!m_backend->start(error))
        return false;
    const QJsonObject broker { { QStringLiteral("hostname"), QStringLiteral("localhost") },
        { QStringLiteral("password"), m_broker.password() }, { QStringLiteral("port"), 1883 },
        { QStringLiteral("sslPort"), int(m_broker.port()) }, { QStringLiteral("user"), m_broker.user() } };
    const auto reply = control().put(m_backend->controlUrl(QStringLiteral("settings")),
        QJsonDocument(QJsonObject { { QStringLiteral("mqttServer"), broker } }).toJson());
    // Any status but 200 makes start fail while both processes keep running; stop or the
    // destructor ends them.
    if (reply.status != 200) {
        if (error)
            *error = QStringLiteral("The backend refused its server settings: %1").arg(reply.status);
        return false;
    }
    return true;
}

bool AccountStack::stop()
{
    const bool stopped = !m_backend || m_backend->stop();
    m_backend.reset();
    m_broker.stop();
    return stopped;
}

void AccountStack::exportStationEnvironment() const
{
    qputenv("WIMSY_CA_FILE", m_broker.caFile().toUtf8());
    qputenv("WIMSY_API_KEY", m_backend->apiKey().toUtf8());
}

QStringList AccountStack::unitArguments(const QString& name) const
{
    return { QStringLiteral("--broker"), QStringLiteral("mqtts://localhost:%1").arg(m_broker.port()),
        QStringLiteral("--ca-file"), m_broker.caFile(), QStringLiteral("--user"), m_broker.user(),
        QStringLiteral("--password"), m_broker.password(), QStringLiteral("--backend"), m_backend->baseUrl().toString(),
        QStringLiteral("--api-key"), m_backend->apiKey(), QStringLiteral("--name"), name,
        QStringLiteral("--synthetic-audio") };
}
