#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// An offer or answer of the peer connection.
struct SessionDescriptionMessage {
    QString type;
    std::optional<QString> description;

    static SessionDescriptionMessage fromMap(const nlohmann::ordered_json& map);
    static SessionDescriptionMessage fromJson(const QString& text);
    nlohmann::ordered_json toMap() const;
    // Compact JSON text, as the record rides in the envelope's "data".
    QString toJson() const;
    QString toString() const;

    bool operator==(const SessionDescriptionMessage&) const = default;
};
