#include "backend/google/LoopbackReplyHandler.h"

#include <QHostAddress>
#include <QNetworkReply>

LoopbackReplyHandler::LoopbackReplyHandler(QObject* parent)
    : QOAuthHttpServerReplyHandler(QHostAddress::LocalHost, 0, parent)
    , m_port(port())
{ }

QString LoopbackReplyHandler::callback() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

void LoopbackReplyHandler::networkReplyFinished(QNetworkReply* reply)
{
    if (reply->error() != QNetworkReply::NoError) {
        // A status of 0 means no HTTP answer arrived, so the error string is shown instead.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The provider's error body names the reason ("invalid_grant"); it carries no secret.
        const QByteArray body = reply->readAll().left(200);
        Q_EMIT tokenRequestFailed(
            QStringLiteral("token request refused (%1): %2")
                .arg(status ? QString::number(status) : reply->errorString(), QString::fromUtf8(body)));
        return;
    }
    // Only successful replies reach the base class, which reads the tokens and grants.
    QOAuthHttpServerReplyHandler::networkReplyFinished(reply);
}
