#pragma once

#include "messaging/BaseMessage.h"
#include "messaging/model/PairingMessageSubtype.h"

#include <memory>

// A message of the pairing exchange.
class PairingMessage : public BaseMessage {
public:
    PairingMessage(PairingMessageSubtype subtype, std::optional<nlohmann::ordered_json> data, QString sender, QDateTime timestamp);

    // A message this station sends; dataText is the payload record's JSON text.
    static std::shared_ptr<PairingMessage> outgoing(PairingMessageSubtype subtype, QString sender,
                                              std::optional<QString> dataText = std::nullopt);
    // A received message; an unknown subtype name makes it unreadable.
    static std::shared_ptr<PairingMessage> received(const Message& message, std::optional<nlohmann::ordered_json> data);

    QString subtypeName() const override;

    PairingMessageSubtype subtype;
};
