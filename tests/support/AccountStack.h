#pragma once

#include "DevBackendProcess.h"
#include "MosquittoProcess.h"
#include "TestHttpClient.h"

#include <QString>
#include <QStringList>

#include <memory>

// What an account lives on in a test: mosquitto over TLS and the development backend over HTTPS
// under one throw-away certificate authority, the backend's server settings naming that broker (so
// a station that asks the backend finds it), and the arguments of a camera unit that registers at
// the backend and talks on the broker. Stopped when the object goes.
class AccountStack {
public:
    // Extra arguments for the backend, such as its pairing limits.
    explicit AccountStack(QStringList backendArguments = {});
    ~AccountStack();
    AccountStack(const AccountStack&) = delete;
    AccountStack& operator=(const AccountStack&) = delete;

    // Starts the broker, then the backend, then points the backend's server settings at the broker.
    bool start(QString* error = nullptr);
    // True when the backend stopped by itself.
    bool stop();

    MosquittoProcess& broker() { return m_broker; }
    const MosquittoProcess& broker() const { return m_broker; }
    DevBackendProcess& backend() const { return *m_backend; }
    // A client that trusts the backend's certificate, for the test-control calls.
    TestHttpClient control() const { return TestHttpClient(m_backend->sslConfiguration()); }
    // The station's deployment settings for this stack: its extra CA and the API key.
    void exportStationEnvironment() const;

    // A camera unit named `name` on this broker, registering at this backend.
    QStringList unitArguments(const QString& name) const;

private:
    QStringList m_backendArguments;
    MosquittoProcess m_broker;
    std::unique_ptr<DevBackendProcess> m_backend;
};
