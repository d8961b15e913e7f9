#pragma once

#include "backend/model/server/ServerSettingsResponse.h"

#include <QList>
#include <QVariantMap>

// The ICE servers for the peer connection from the server settings: one entry per STUN server, then
// one per TURN server, each {"urls": "stun:"/"turn:" + hostname, "username": user, "credential":
// password}. Absent lists contribute nothing.
QList<QVariantMap> allIceServers(const ServerSettingsResponse& settings);
