#pragma once

#include "backend/model/subject/Content.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

// One page of a subject's clips, newest upload first.
struct ContentListResponse {
    bool first = false;
    bool last = false;
    int number = 0;
    int numberOfElements = 0;
    QList<Content> s3ContentResponseDtoList;
    int size = 0;
    int totalElements = 0;
    int totalPages = 0;

    // Decodes a parsed JSON object; a missing required key or a wrong type throws a decoding error.
    static ContentListResponse fromMap(const nlohmann::ordered_json& map);
    // The JSON object with the keys in wire order; absent optional keys are left out.
    nlohmann::ordered_json toMap() const;
    QByteArray toJson() const;
    // A readable form for logs and test failures.
    QString toString() const;

    bool operator==(const ContentListResponse&) const = default;
};
