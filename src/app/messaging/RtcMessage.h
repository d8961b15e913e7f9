#pragma once

#include "messaging/BaseMessage.h"
#include "messaging/model/RtcMessageSubtype.h"

#include <memory>

// Signalling of the peer connection.
class RtcMessage : public BaseMessage {
public:
    RtcMessage(RtcMessageSubtype subtype, std::optional<nlohmann::ordered_json> data, QString sender, QDateTime timestamp);

    // A message this station sends; dataText is the payload record's JSON text.
    static std::shared_ptr<RtcMessage> outgoing(RtcMessageSubtype subtype, QString sender,
                                              std::optional<QString> dataText = std::nullopt);
    // A received message; an unknown subtype name makes it unreadable.
    static std::shared_ptr<RtcMessage> received(const Message& message, std::optional<nlohmann::ordered_json> data);

    QString subtypeName() const override;

    RtcMessageSubtype subtype;
};
