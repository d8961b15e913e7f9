#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// The subject's activity as its camera unit judges it.
struct SubjectActivityData {
    QString activity;

    static SubjectActivityData fromMap(const nlohmann::ordered_json& map);
    static SubjectActivityData fromJson(const QString& text);
    nlohmann::ordered_json toMap() const;
    // Compact JSON text, as the record rides in the envelope's "data".
    QString toJson() const;
    QString toString() const;

    // "activity" as one of "active", "inactive", "unknown", read without regard to case; anything
    // else reads as "unknown".
    QString normalizedActivity() const;

    bool operator==(const SubjectActivityData&) const = default;
};
