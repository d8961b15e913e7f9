#pragma once

#include "messaging/BaseMessage.h"
#include "messaging/model/ControlMessageSubtype.h"

#include <memory>

// A command to a camera unit, or a call-to-monitor request.
class ControlMessage : public BaseMessage {
public:
    ControlMessage(ControlMessageSubtype subtype, std::optional<nlohmann::ordered_json> data, QString sender, QDateTime timestamp);

    // A message this station sends; dataText is the payload record's JSON text.
    static std::shared_ptr<ControlMessage> outgoing(ControlMessageSubtype subtype, QString sender,
                                              std::optional<QString> dataText = std::nullopt);
    // A received message; an unknown subtype name makes it unreadable.
    static std::shared_ptr<ControlMessage> received(const Message& message, std::optional<nlohmann::ordered_json> data);

    QString subtypeName() const override;

    ControlMessageSubtype subtype;
};
