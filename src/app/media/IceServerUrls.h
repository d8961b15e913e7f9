#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// The ICE server entries of the server settings in the forms webrtcbin takes: one STUN server as
// "stun://host:port", every TURN server as "turn://user:password@host:port" with user and password
// percent-encoded. A host without a port gets the standard 3478.
struct IceServerUrls {
    std::optional<QString> stunServer;
    QStringList turnServers;

    // Only the first `limit` entries count, as on the other desktop platform builds.
    static IceServerUrls fromEntries(const QList<QVariantMap>& entries, int limit = 6);
};
