/*
 * Starts the development backend. It parses the options, then prepares the data directory,
 * optional server settings, TLS material, the sample clip and the database. It then serves the
 * backend over HTTP or HTTPS on one port that also carries the push websocket. Each setup failure
 * prints a message and exits with 2 before the event loop starts; a help request prints the help
 * and exits with 0. The loop runs until SIGINT or SIGTERM.
 */
#include "SignalWatcher.h"
#include "core/BackendOptions.h"
#include "core/DevBackend.h"
#include "core/SampleVideo.h"
#include "core/ServerSettings.h"
#include "http/HttpServer.h"
#include "storage/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostInfo>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTextStream>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Every setup failure exits with status 2.
int fail(const QString& message)
{
    QTextStream(stderr) << "wimsy-devbackend: " << message << Qt::endl;
    return 2;
}

// Loads the certificate chain and private key named in the config; on failure it fills error and
// returns nothing.
std::optional<QSslConfiguration> tlsConfiguration(const BackendConfig& config, QString* error)
{
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(config.tlsCertFile, QSsl::Pem);
    if (chain.isEmpty()) {
        *error = QStringLiteral("No PEM certificate in %1").arg(config.tlsCertFile);
        return std::nullopt;
    }
    QFile keyFile(config.tlsKeyFile);
    if (!keyFile.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read %1: %2").arg(config.tlsKeyFile, keyFile.errorString());
        return std::nullopt;
    }
    const QByteArray pem = keyFile.readAll();
    // The file's key type isn't known in advance, so RSA is tried first and EC second.
    QSslKey key(pem, QSsl::Rsa);
    if (key.isNull())
        key = QSslKey(pem, QSsl::Ec);
    if (key.isNull()) {
        *error = QStringLiteral("No RSA or EC private key in %1").arg(config.tlsKeyFile);
        return std::nullopt;
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(chain);
    tls.setPrivateKey(key);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    // Clients are never asked for certificates.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    // HTTP/1.1 only: clients that would like HTTP/2 fall back to it.
    tls.setAllowedNextProtocols({ QSslConfiguration::NextProtocolHttp1_1 });
    return tls;
}

QUrl baseUrl(const BackendConfig& config, quint16 port)
{
    QUrl url;
    url.setScheme(config.tls() ? u"https"_s : u"http"_s);
    const QHostAddress& address = config.listenAddress;
    if (address == QHostAddress::Any || address == QHostAddress::AnyIPv4 || address == QHostAddress::AnyIPv6)
        url.setHost(QHostInfo::localHostName());
    else
        url.setHost(address.toString());
    url.setPort(port);
    url.setPath(u"/"_s);
    return url;
}

} // namespace

int main(int argc, char* argv[])
{
    // Everything this process writes (database, pictures, clips) is for its own user only.
    ::umask(0077);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"wimsy-devbackend"_s);

    QString error;
    QString help;
    // A help request comes back as no config with the help text filled in.
    const auto config = BackendOptions::parse(app.arguments(), &error, &help);
    if (!config) {
        if (!help.isEmpty()) {
            QTextStream(stdout) << help;
            return 0;
        }
        return fail(error);
    }

    if (!QDir().mkpath(config->dataDir))
        return fail(QStringLiteral("Cannot create the data directory %1").arg(config->dataDir));
    ServerSettings serverSettings;
    // Server settings are loaded only when a file is named.
    if (!config->serverSettingsFile.isEmpty() && !serverSettings.load(config->serverSettingsFile, &error))
        return fail(error);
    std::optional<QSslConfiguration> tls;
    if (config->tls()) {
        tls = tlsConfiguration(*config, &error);
        if (!tls)
            return fail(error);
    }
    // A missing sample clip is only a warning; the server still starts.
    if (!SampleVideo::ensure(config->dataDir, &error))
        QTextStream(stderr) << "wimsy-devbackend: warning: " << error << "; clip downloads will fail" << Qt::endl;

    std::unique_ptr<Database> database;
    // The Database constructor reports failure by throwing.
    try {
        database = std::make_unique<Database>(QDir(config->dataDir).filePath(u"devbackend.db"_s));
    } catch (const std::exception& failure) {
        return fail(QString::fromUtf8(failure.what()));
    }
    // Declared after the database and settings, the backend and server are destroyed before them.
    DevBackend backend(*config, *database, serverSettings);
    HttpServer server(backend, HttpLimits());
    // The push channel shares the port: a websocket request for "push" leaves HTTP.
    server.setUpgrade(HttpUpgrade { "/push", [&backend](QTcpSocket* socket) { backend.push().accept(socket); } });
    if (!server.listen(config->listenAddress, config->port, tls, &error))
        return fail(QStringLiteral("Cannot listen on %1:%2: %3")
                        .arg(config->listenAddress.toString())
                        .arg(config->port)
                        .arg(error));
    // Uses the port actually bound rather than the configured one, which matters when port 0 was
    // asked for.
    const QUrl url = baseUrl(*config, server.port());
    backend.setBaseUrl(url);
    // SIGINT and SIGTERM quit the event loop cleanly, so the database is closed properly.
    SignalWatcher signalWatcher;
    QObject::connect(&signalWatcher, &SignalWatcher::stopRequested, &app, &QCoreApplication::quit);

    QTextStream(stdout) << "listening " << url.toString() << Qt::endl;
    // Returns the event loop's exit code once quit has been called.
    const int code = app.exec();
    QTextStream(stderr) << "wimsy-devbackend: stopped" << Qt::endl;
    return code;
}
