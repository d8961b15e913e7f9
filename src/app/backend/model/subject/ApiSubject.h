#pragma once

#include "backend/model/subject/AvatarType.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

// A watched child as the backend stores it; "avatarType" is the raw value of an AvatarType.
struct ApiSubject {
    QString uuid;
    QString name;
    QString avatarType;

    // Decodes a parsed JSON object; a missing required key or a wrong type throws a decoding error.
    static ApiSubject fromMap(const nlohmann::ordered_json& map);
    // The JSON object with the keys in wire order; absent optional keys are left out.
    nlohmann::ordered_json toMap() const;
    QByteArray toJson() const;
    // The picture kind named by "avatarType"; an unknown raw value reads as the first default.
    AvatarType avatar() const;
    // A readable form for logs and test failures.
    QString toString() const;

    bool operator==(const ApiSubject&) const = default;
};
