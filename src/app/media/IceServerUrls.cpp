#include "media/IceServerUrls.h"

#include <QUrl>

IceServerUrls IceServerUrls::fromEntries(const QList<QVariantMap>& entries, int limit)
{
    static constexpr int standardPort = 3478;
    IceServerUrls urls;
    for (const QVariantMap& entry : entries.mid(0, limit)) {
        const QString url = entry.value(QStringLiteral("urls")).toString();
        const qsizetype colon = url.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString scheme = url.left(colon);
        QString hostPort = url.mid(colon + 1);
        while (hostPort.startsWith(QLatin1Char('/')))
            hostPort.remove(0, 1);
        if (hostPort.isEmpty())
            continue;
        if (!hostPort.contains(QLatin1Char(':')))
            hostPort += QLatin1Char(':') + QString::number(standardPort);
        if (scheme == QLatin1String("stun")) {
            if (!urls.stunServer)
                urls.stunServer = QStringLiteral("stun://") + hostPort;
        } else if (scheme == QLatin1String("turn") || scheme == QLatin1String("turns")) {
            const QString user
                = QString::fromLatin1(QUrl::toPercentEncoding(entry.value(QStringLiteral("username")).toString()));
            const QString password
                = QString::fromLatin1(QUrl::toPercentEncoding(entry.value(QStringLiteral("credential")).toString()));
            urls.turnServers.append(
                scheme + QStringLiteral("://") + user + QLatin1Char(':') + password + QLatin1Char('@') + hostPort);
        }
    }
    return urls;
}
