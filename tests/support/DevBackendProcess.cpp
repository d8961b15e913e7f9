/*
 * Launches the development backend on a port it picks, passing the API key, the TLS certificate
 * and key, a data directory, the test-control switch and any extra arguments. It then blocks until
 * the first output line names the base URL that apiUrl, controlUrl and pushUrl resolve against.
 * The certificate authority is the one given in the options or one generated at the first TLS
 * start. The data directory is the given one or a temporary one made once and reused on restarts
 * of the same object. stop asks the process to end and kills it if it does not; the destructor
 * calls stop.
 */
#include "DevBackendProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcessEnvironment>

DevBackendProcess::DevBackendProcess()
    : DevBackendProcess(Options())
{ }

DevBackendProcess::DevBackendProcess(Options options)
    : m_options(std::move(options))
{
    // The backend's request log goes where the test's own output goes.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

DevBackendProcess::~DevBackendProcess()
{
    stop();
}

QString DevBackendProcess::executablePath()
{
    // The environment variable wins over the compiled-in path, which wins over the build
    // directory.
    const QString fromEnvironment = QProcessEnvironment::systemEnvironment().value(QStringLiteral("WIMSY_DEVBACKEND"));
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
#ifdef WIMSY_DEVBACKEND_EXECUTABLE
    return QStringLiteral(WIMSY_DEVBACKEND_EXECUTABLE);
#else
    return QProcessEnvironment::systemEnvironment().value(QStringLiteral("WIMSY_BUILD_DIR"))
        + QStringLiteral("/bin/wimsy-devbackend");
#endif
}

const TestCertificateAuthority* DevBackendProcess::certificates() const
{
    if (!m_options.tls)
        return nullptr;
    // The own authority exists only after a TLS start, so before start and without a given
    // authority this is nullptr.
    return m_options.certificates ? m_options.certificates : m_ownCertificates.get();
}

QSslConfiguration DevBackendProcess::sslConfiguration() const
{
    const TestCertificateAuthority* authority = certificates();
    return authority ? authority->clientConfiguration() : QSslConfiguration::defaultConfiguration();
}

bool DevBackendProcess::start(QString* error)
{
    auto failWith = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    if (isRunning())
        return failWith(QStringLiteral("The backend is already running"));

    // Port 0 lets the backend choose its port; the real port comes back in the listening line.
    QStringList arguments { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--api-key"),
        m_options.apiKey };
    if (m_options.tls) {
        if (!m_options.certificates && !m_ownCertificates) {
            m_ownCertificates = std::make_unique<TestCertificateAuthority>();
            QString reason;
            if (!m_ownCertificates->generate(&reason))
                return failWith(reason);
        }
        // certificates() is not null here: either the options gave one or one was just generated.
        arguments << QStringLiteral("--tls-cert") << certificates()->serverCertificateFile()
                  << QStringLiteral("--tls-key") << certificates()->serverKeyFile();
    }
    if (m_options.dataDir.isEmpty()) {
        if (!m_ownDataDir) {
            const QString keep = QProcessEnvironment::systemEnvironment().value(QString::fromLatin1(keepVariable));
            if (keep.isEmpty()) {
                m_ownDataDir = std::make_unique<QTemporaryDir>();
            } else {
                // Named after the test, kept for whoever reads the backend's database afterwards.
                QDir().mkpath(keep);
                // QTemporaryDir replaces the trailing XXXXXX with random characters, so each
                // backend of a run gets its own directory.
                m_ownDataDir = std::make_unique<QTemporaryDir>(
                    QDir(keep).absoluteFilePath(QCoreApplication::applicationName() + QStringLiteral("-XXXXXX")));
                m_ownDataDir->setAutoRemove(false);
                qInfo("Backend data kept in %s", qPrintable(m_ownDataDir->path()));
            }
            if (!m_ownDataDir->isValid())
                return failWith(QStringLiteral("Cannot make a data directory: ") + m_ownDataDir->errorString());
        }
        m_dataDir = m_ownDataDir->path();
    } else {
        m_dataDir = m_options.dataDir;
    }
    arguments << QStringLiteral("--data-dir") << m_dataDir;
    if (m_options.testControl)
        arguments << QStringLiteral("--test-control");
    arguments << m_options.extraArguments;

    m_process.start(executablePath(), arguments);
    if (!m_process.waitForStarted(30 * 1000))
        return failWith(QStringLiteral("Cannot start %1: %2").arg(executablePath(), m_process.errorString()));

    // The first line is "listening <base URL>"; before it the backend may make its sample video.
    const QDeadlineTimer deadline(60 * 1000);
    // Waits in slices bounded by the 60-second deadline, each at least 1 ms long; it gives up when
    // the process exits, the deadline passes or a wait times out.
    while (!m_process.canReadLine()) {
        if (m_process.state() == QProcess::NotRunning || deadline.hasExpired()
            || !m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            // A line that arrived during the final wait is still used.
            if (m_process.canReadLine())
                break;
            m_process.kill();
            m_process.waitForFinished(5000);
            return failWith(
                QStringLiteral("The backend did not report its address (exit code %1)").arg(m_process.exitCode()));
        }
    }
    const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
    const QString prefix = QStringLiteral("listening ");
    if (!line.startsWith(prefix)) {
        stop();
        return failWith(QStringLiteral("Unexpected first line from the backend: ") + line);
    }
    m_baseUrl = QUrl(line.mid(prefix.size()));
    return true;
}

bool DevBackendProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return false;
    m_process.terminate();
    // If the process has not ended ten seconds after terminate, it is killed and the result is
    // false.
    if (!m_process.waitForFinished(10 * 1000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
        return false;
    }
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

bool DevBackendProcess::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

QUrl DevBackendProcess::apiUrl(const QString& path) const
{
    return m_baseUrl.resolved(QUrl(QStringLiteral("wimsy2-controller/v1/") + path));
}

QUrl DevBackendProcess::controlUrl(const QString& path) const
{
    return m_baseUrl.resolved(QUrl(QStringLiteral("testcontrol/") + path));
}

QUrl DevBackendProcess::pushUrl() const
{
    QUrl url = m_baseUrl.resolved(QUrl(QStringLiteral("push")));
    // Only an https base turns into wss; any other scheme becomes ws.
    url.setScheme(m_baseUrl.scheme() == QStringLiteral("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    return url;
}
