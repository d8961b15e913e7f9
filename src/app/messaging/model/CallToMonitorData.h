#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// A request to the device \"deviceId\" to start monitoring a subject.
struct CallToMonitorData {
    QString subjectId;
    QString deviceId;

    static CallToMonitorData fromMap(const nlohmann::ordered_json& map);
    static CallToMonitorData fromJson(const QString& text);
    nlohmann::ordered_json toMap() const;
    // Compact JSON text, as the record rides in the envelope's "data".
    QString toJson() const;
    QString toString() const;

    bool operator==(const CallToMonitorData&) const = default;
};
