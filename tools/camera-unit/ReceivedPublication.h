#pragma once

#include "messaging/MqttPayloadCodec.h"

#include <QByteArray>
#include <QString>

#include <optional>

// What the unit hears on a topic: the publication decoded and printed as a "received" event. Nothing
// when it is unreadable (printed as such) or when it is the unit's own, which the broker hands back
// to its publisher.
class ReceivedPublication {
public:
    static std::optional<MqttPayloadCodec::Decoded> read(
        const QString& topic, const QByteArray& payload, const QString& ownId);
};
