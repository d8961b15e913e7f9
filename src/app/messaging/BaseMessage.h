#pragma once

#include "messaging/CoreMessageType.h"
#include "messaging/Message.h"

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// A message inside the program: the envelope's fields typed, with its payload. An outgoing message
// carries the payload as JSON text (a JSON string value holding the record's toJson); a received one
// carries the decoded value of "data".
class BaseMessage {
public:
    virtual ~BaseMessage() = default;

    CoreMessageType type() const { return m_type; }
    virtual QString subtypeName() const = 0;

    std::optional<nlohmann::ordered_json> data;
    QString sender;
    QDateTime timestamp;

    // The envelope: type and subtype by name, time in whole milliseconds.
    Message toMessage() const;
    // The payload as an object: the data itself when it is one, the decoded text when it is JSON text
    // of an object; otherwise nothing.
    std::optional<nlohmann::ordered_json> json() const;
    // What goes into the publication's "data": the JSON text of an outgoing message, or the received
    // value written back as compact JSON.
    std::optional<QString> dataText() const;

protected:
    BaseMessage(CoreMessageType type, std::optional<nlohmann::ordered_json> data, QString sender, QDateTime timestamp);
    static std::optional<nlohmann::ordered_json> textData(const std::optional<QString>& dataText);

private:
    CoreMessageType m_type;
};
