#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// A request for a picture of a subject.
struct SnapshotData {
    QString subjectId;

    static SnapshotData fromMap(const nlohmann::ordered_json& map);
    static SnapshotData fromJson(const QString& text);
    nlohmann::ordered_json toMap() const;
    // Compact JSON text, as the record rides in the envelope's "data".
    QString toJson() const;
    QString toString() const;

    bool operator==(const SnapshotData&) const = default;
};
