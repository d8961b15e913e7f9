#pragma once

#include <QString>
#include <QtGlobal>

#include <nlohmann/json.hpp>

// The "data" of a clip's push message: when it was recorded (milliseconds since 1970), of which
// subject, and the clip's id.
struct VideoCreatedData {
    qint64 createdAt = 0;
    QString subjectUuid;
    QString objectUuid;

    // Every key is required; a missing key or a wrong type throws.
    static VideoCreatedData fromMap(const nlohmann::ordered_json& map);
    static VideoCreatedData fromJson(const QString& text);
    nlohmann::ordered_json toMap() const;
    QString toJson() const;
    bool operator==(const VideoCreatedData&) const = default;
};
