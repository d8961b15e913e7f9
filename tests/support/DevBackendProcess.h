#pragma once

#include "TestCertificateAuthority.h"

#include <QProcess>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

// The development backend (bin/wimsy-devbackend) as a child process of a test: started on a port it
// picks itself, over HTTPS with a throw-away certificate authority by default, with its own data
// directory, and stopped when the object goes.
class DevBackendProcess {
public:
    struct Options {
        bool tls = true;
        bool testControl = true;
        QString apiKey = QStringLiteral("wimsy-test-api-key");
        // Empty: a temporary directory removed with the object; when WIMSY_TEST_KEEP_BACKENDS names a
        // folder, a new directory in that folder, kept after the test. Given: kept, so a second process
        // can start on what the first one stored.
        QString dataDir;
        // When set (and tls), this authority's server certificate is used instead of a new one.
        const TestCertificateAuthority* certificates = nullptr;
        QStringList extraArguments;
    };

    DevBackendProcess();
    explicit DevBackendProcess(Options options);
    ~DevBackendProcess();
    DevBackendProcess(const DevBackendProcess&) = delete;
    DevBackendProcess& operator=(const DevBackendProcess&) = delete;

    // Starts the backend and waits for its "listening <url>" line; false with the reason in error.
    bool start(QString* error = nullptr);
    // Asks the backend to stop (SIGTERM) and waits; kills it if it does not stop. True when it stopped
    // by itself with exit code 0.
    bool stop();
    bool isRunning() const;

    // The base URL the backend printed, ending with "/".
    QUrl baseUrl() const { return m_baseUrl; }
    // A resource of the station's API: path below "wimsy2-controller/v1/".
    QUrl apiUrl(const QString& path) const;
    // A resource of the test-control API: path below "testcontrol/".
    QUrl controlUrl(const QString& path) const;
    // The push channel's websocket: "push" on the backend's port, wss where the backend is https.
    QUrl pushUrl() const;
    QString apiKey() const { return m_options.apiKey; }
    QString dataDir() const { return m_dataDir; }
    // What a client needs to trust the backend's certificate (the default configuration for plain HTTP).
    QSslConfiguration sslConfiguration() const;
    // The certificate authority in use, or nullptr for plain HTTP.
    const TestCertificateAuthority* certificates() const;

    static QString executablePath();
    // The environment variable naming the folder that keeps the data of every backend a test starts.
    static constexpr const char* keepVariable = "WIMSY_TEST_KEEP_BACKENDS";

private:
    Options m_options;
    std::unique_ptr<TestCertificateAuthority> m_ownCertificates;
    // Made at the first start without a given directory; later starts of this object reuse it.
    std::unique_ptr<QTemporaryDir> m_ownDataDir;
    QString m_dataDir;
    QProcess m_process;
    QUrl m_baseUrl;
};
