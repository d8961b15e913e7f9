#pragma once

#include "messaging/BaseMessage.h"
#include "messaging/model/StatusMessageSubtype.h"

#include <memory>

// A camera unit's report about its subject.
class StatusMessage : public BaseMessage {
public:
    StatusMessage(StatusMessageSubtype subtype, std::optional<nlohmann::ordered_json> data, QString sender, QDateTime timestamp);

    // A message this station sends; dataText is the payload record's JSON text.
    static std::shared_ptr<StatusMessage> outgoing(StatusMessageSubtype subtype, QString sender,
                                              std::optional<QString> dataText = std::nullopt);
    // A received message; an unknown subtype name makes it unreadable.
    static std::shared_ptr<StatusMessage> received(const Message& message, std::optional<nlohmann::ordered_json> data);

    QString subtypeName() const override;

    StatusMessageSubtype subtype;
};
