/*
 * Turns the STUN and TURN lists of the server settings into the map entries a peer connection
 * takes, with all STUN entries first.
 */
#include "backend/model/server/IceServers.h"

namespace {

void appendIceServers(QList<QVariantMap>& servers, const std::optional<QList<Server>>& list, const QString& scheme)
{
    if (!list)
        return;
    for (const Server& server : *list) {
        QVariantMap entry;
        entry.insert(QStringLiteral("urls"), scheme + server.hostname);
        entry.insert(QStringLiteral("username"), server.user);
        // A server without a password gets an empty credential rather than no key, so every entry
        // has the same three keys.
        entry.insert(QStringLiteral("credential"), server.password.value_or(QString()));
        servers.append(entry);
    }
}

} // namespace

QList<QVariantMap> allIceServers(const ServerSettingsResponse& settings)
{
    QList<QVariantMap> servers;
    appendIceServers(servers, settings.stunServers, QStringLiteral("stun:"));
    appendIceServers(servers, settings.turnServers, QStringLiteral("turn:"));
    return servers;
}
