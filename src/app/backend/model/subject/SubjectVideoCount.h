#pragma once

#include "backend/model/subject/ApiSubject.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

// How many clips a subject has, and their ids.
struct SubjectVideoCount {
    ApiSubject subjectResponseDto;
    QStringList videoUuids;
    int videoCount = 0;

    // Decodes a parsed JSON object; a missing required key or a wrong type throws a decoding error.
    static SubjectVideoCount fromMap(const nlohmann::ordered_json& map);
    // The JSON object with the keys in wire order; absent optional keys are left out.
    nlohmann::ordered_json toMap() const;
    QByteArray toJson() const;
    // A readable form for logs and test failures.
    QString toString() const;

    bool operator==(const SubjectVideoCount&) const = default;
};
