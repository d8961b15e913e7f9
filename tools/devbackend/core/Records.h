#pragma once

#include <nlohmann/json.hpp>

#include <QString>

class Database;
class Statement;

// Reads rows into the station's records, with keys in the records' order and optional keys left out.
class Records {
public:
    // "DeviceResponse"; the statement's columns are those of deviceColumns.
    static nlohmann::ordered_json device(const Statement& row);
    static constexpr const char* deviceColumns
        = "SELECT uuid, device_type, name, platform, api_key, capabilities, group_uuid FROM devices ";

    // "ApiSubject"; the statement's columns are those of subjectColumns.
    static nlohmann::ordered_json subject(const Statement& row);
    static constexpr const char* subjectColumns = "SELECT uuid, name, avatar_type, group_uuid FROM subjects ";

    // The subject of the caller's group, or 404 with code 20.
    static nlohmann::ordered_json subjectInGroup(
        Database& database, const QString& subjectUuid, const QString& groupUuid);
};
