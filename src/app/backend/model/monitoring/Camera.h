#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

// One camera of a camera unit, as its capabilities list it.
struct Camera {
    QString id;
    QString orientation;
    QString torch;

    // Decodes a parsed JSON object; a missing required key or a wrong type throws a decoding error.
    static Camera fromMap(const nlohmann::ordered_json& map);
    // The JSON object with the keys in wire order; absent optional keys are left out.
    nlohmann::ordered_json toMap() const;
    QByteArray toJson() const;
    // A readable form for logs and test failures.
    QString toString() const;

    bool operator==(const Camera&) const = default;
};
