#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// One recorded clip; the dates are texts as the backend sends them.
struct Content {
    QString objectUuid;
    QString url;
    std::optional<QString> contentType;
    std::optional<QString> createdAt;
    std::optional<QString> objectName;
    std::optional<QString> subjectUuid;
    std::optional<QString> uploadCompletedAt;

    // Decodes a parsed JSON object; a missing required key or a wrong type throws a decoding error.
    static Content fromMap(const nlohmann::ordered_json& map);
    // The JSON object with the keys in wire order; absent optional keys are left out.
    nlohmann::ordered_json toMap() const;
    QByteArray toJson() const;
    // A readable form for logs and test failures.
    QString toString() const;

    bool operator==(const Content&) const = default;
};
