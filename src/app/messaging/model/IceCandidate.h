#pragma once

#include <QString>
#include <QList>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// One ICE candidate of the peer connection.
struct IceCandidate {
    QString sdp;
    int sdpMLineIndex = 0;
    std::optional<QString> sdpMid;
    std::optional<QString> serverUrl;

    static IceCandidate fromMap(const nlohmann::ordered_json& map);
    static IceCandidate fromJson(const QString& text);
    nlohmann::ordered_json toMap() const;
    // Compact JSON text, as the record rides in the envelope's "data".
    QString toJson() const;
    QString toString() const;

    // "addIce" carries a JSON array of candidates.
    static QList<IceCandidate> listFromMap(const nlohmann::ordered_json& list);
    static QString listToJson(const QList<IceCandidate>& candidates);

    bool operator==(const IceCandidate&) const = default;
};
