#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// User feedback; "image" is a picture and "log" the exported application log, both Base64.
struct FeedbackRequest {
    QString message;
    QString category;
    std::optional<QString> email;
    std::optional<QString> image;
    std::optional<QString> log;

    // Decodes a parsed JSON object; a missing required key or a wrong type throws a decoding error.
    static FeedbackRequest fromMap(const nlohmann::ordered_json& map);
    // The JSON object with the keys in wire order; absent optional keys are left out.
    nlohmann::ordered_json toMap() const;
    QByteArray toJson() const;
    // A readable form for logs and test failures.
    QString toString() const;

    bool operator==(const FeedbackRequest&) const = default;
};
