/*
 * Every request the manager creates gets m_ssl as its TLS configuration before the base class
 * sends it. Whatever configuration the request carried is replaced.
 */
#include "backend/google/OAuthNetworkAccessManager.h"

#include <QNetworkRequest>

OAuthNetworkAccessManager::OAuthNetworkAccessManager(QSslConfiguration ssl, QObject* parent)
    : QNetworkAccessManager(parent)
    , m_ssl(std::move(ssl))
{ }

QNetworkReply* OAuthNetworkAccessManager::createRequest(
    Operation operation, const QNetworkRequest& request, QIODevice* data)
{
    QNetworkRequest verified(request);
    verified.setSslConfiguration(m_ssl);
    return QNetworkAccessManager::createRequest(operation, verified, data);
}
