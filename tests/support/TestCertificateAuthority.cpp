/*
 * Builds a throwaway certificate authority and a server certificate by running the openssl command
 * three times inside a temporary directory, then hands the CA certificate to clients. generate
 * writes the server extension file, makes a self-signed CA, makes a server key with a signing
 * request, and has the CA sign that request. Each step runs only if the one before it succeeded,
 * and the first failure's message lands in error. m_generated records whether all three succeeded.
 * caCertificates and clientConfiguration read ca.pem from the same directory, so they find no
 * certificate until generate has succeeded.
 */
#include "TestCertificateAuthority.h"

#include <QFile>
#include <QProcess>

namespace {

// The message is the label, then the merged openssl output (trimmed), then QProcess's own error
// string, concatenated with no separator. The output explains a non-zero exit; the error string
// explains a failed start or a timeout.
QString joinError(const QString& what, QProcess& process)
{
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAll()).trimmed() + process.errorString();
}

} // namespace

TestCertificateAuthority::TestCertificateAuthority() = default;

// openssl runs in the temporary directory, so relative names such as ca.pem and server.ext resolve
// there. Standard output and standard error are merged so joinError can read both. The run fails
// if openssl does not start, does not finish within 60 seconds, crashes or exits non-zero.
bool TestCertificateAuthority::run(const QStringList& arguments, QString* error) const
{
    QProcess openssl;
    openssl.setWorkingDirectory(m_dir.path());
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    if (!openssl.waitForFinished(60 * 1000) || openssl.exitStatus() != QProcess::NormalExit
        || openssl.exitCode() != 0) {
        if (error)
            *error = joinError(QStringLiteral("openssl ") + arguments.value(0), openssl);
        return false;
    }
    return true;
}

bool TestCertificateAuthority::generate(QString* error)
{
    // QTemporaryDir can fail to create its directory, and every later step writes into it, so
    // generation stops here.
    if (!m_dir.isValid()) {
        if (error)
            *error = QStringLiteral("No temporary directory: ") + m_dir.errorString();
        return false;
    }
    // The extension file is read by the third openssl step through -extfile: the addresses and
    // name a test connects to, no CA rights, and server authentication only.
    QFile extensions(m_dir.filePath(QStringLiteral("server.ext")));
    if (!extensions.open(QIODevice::WriteOnly)) {
        if (error)
            *error = extensions.errorString();
        return false;
    }
    extensions.write("subjectAltName=IP:127.0.0.1,IP:::1,DNS:localhost\n"
                     "basicConstraints=critical,CA:FALSE\n"
                     "keyUsage=critical,digitalSignature,keyEncipherment\n"
                     "extendedKeyUsage=serverAuth\n");
    extensions.close();

    // These key options are shared by both requests: a new EC key on prime256v1, written without a
    // passphrase (-nodes) so it can be loaded without one.
    const QStringList ecKey = { QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
        QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes") };
    // The && chain stops at the first failed step, and that step's message stays in error. First a
    // self-signed CA valid 7 days, allowed to sign certificates. Then a server key and a signing
    // request for CN=localhost. Last, that request signed by the CA with server.ext, where
    // -CAcreateserial creates the serial file the first signing needs.
    m_generated = run(QStringList { QStringLiteral("req"), QStringLiteral("-x509") } + ecKey
                          + QStringList { QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                              QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("7"),
                              QStringLiteral("-subj"), QStringLiteral("/CN=Wimsy Lite Test CA"),
                              QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                              QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign") },
                      error)
        && run(QStringList { QStringLiteral("req") } + ecKey
                + QStringList { QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                    QStringLiteral("server.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost") },
            error)
        && run({ QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
                   QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                   QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), QStringLiteral("server.pem"),
                   QStringLiteral("-days"), QStringLiteral("7"), QStringLiteral("-extfile"),
                   QStringLiteral("server.ext") },
            error);
    return m_generated;
}

QList<QSslCertificate> TestCertificateAuthority::caCertificates() const
{
    return QSslCertificate::fromPath(caCertificateFile(), QSsl::Pem);
}

QSslConfiguration TestCertificateAuthority::clientConfiguration() const
{
    // Starting from the process-wide default keeps the system's trusted authorities, with this one
    // added beside them.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(caCertificates());
    return configuration;
}
