#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

// The envelope of every publication: who sent it, when, and its type and subtype by name. The
// payload ("data") travels next to these keys but is not part of the envelope.
struct Message {
    QString sender;
    qint64 timestamp = 0; // milliseconds since 1970-01-01T00:00:00Z
    QString type;
    QString subtype;

    // Reads the four keys in any order; a missing or mistyped key makes the publication unreadable.
    static Message fromMap(const nlohmann::ordered_json& map);
    nlohmann::ordered_json toMap() const;
    // Compact: {"sender":…,"timestamp":…,"type":…,"subtype":…}.
    QString toJson() const;

    QDateTime getDateTime() const;

    bool operator==(const Message&) const = default;
};
