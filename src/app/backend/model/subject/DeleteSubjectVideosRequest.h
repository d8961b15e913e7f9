#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

// The clips to delete.
struct DeleteSubjectVideosRequest {
    QStringList objectUuids;

    // Decodes a parsed JSON object; a missing required key or a wrong type throws a decoding error.
    static DeleteSubjectVideosRequest fromMap(const nlohmann::ordered_json& map);
    // The JSON object with the keys in wire order; absent optional keys are left out.
    nlohmann::ordered_json toMap() const;
    QByteArray toJson() const;
    // A readable form for logs and test failures.
    QString toString() const;

    bool operator==(const DeleteSubjectVideosRequest&) const = default;
};
