#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QTemporaryDir>

// A certificate authority made for one test run with the openssl command, and a server certificate it
// signed for 127.0.0.1, ::1 and localhost. Everything lives in a temporary directory that goes away
// with the object. Keys are EC P-256.
class TestCertificateAuthority {
public:
    TestCertificateAuthority();

    // Runs openssl; false with the reason in error.
    bool generate(QString* error = nullptr);
    bool isValid() const { return m_generated; }

    QString directory() const { return m_dir.path(); }
    QString caCertificateFile() const { return m_dir.filePath(QStringLiteral("ca.pem")); }
    QString serverCertificateFile() const { return m_dir.filePath(QStringLiteral("server.pem")); }
    QString serverKeyFile() const { return m_dir.filePath(QStringLiteral("server.key")); }

    QList<QSslCertificate> caCertificates() const;
    // The default client configuration with this authority added to the trusted ones; host names are
    // still verified.
    QSslConfiguration clientConfiguration() const;

private:
    bool run(const QStringList& arguments, QString* error) const;

    QTemporaryDir m_dir;
    bool m_generated = false;
};
