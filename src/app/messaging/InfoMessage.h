#pragma once

#include "messaging/BaseMessage.h"
#include "messaging/model/InfoMessageSubtype.h"
#include "messaging/model/DiscoveryDeviceData.h"

#include <memory>

// A device discovery message.
class InfoMessage : public BaseMessage {
public:
    InfoMessage(InfoMessageSubtype subtype, std::optional<nlohmann::ordered_json> data, QString sender, QDateTime timestamp);

    // A message this station sends; dataText is the payload record's JSON text.
    static std::shared_ptr<InfoMessage> outgoing(InfoMessageSubtype subtype, QString sender,
                                              std::optional<QString> dataText = std::nullopt);
    // A received message; an unknown subtype name makes it unreadable.
    static std::shared_ptr<InfoMessage> received(const Message& message, std::optional<nlohmann::ordered_json> data);

    QString subtypeName() const override;

    // The announcing device's data of a ping, pong or bye; nothing for the other subtypes. A bye
    // without data reads as an empty object, which is unreadable.
    std::optional<DiscoveryDeviceData> getPingPongData() const;

    InfoMessageSubtype subtype;
};
