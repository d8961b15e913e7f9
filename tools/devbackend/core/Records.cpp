/*
 * Turns database rows into JSON records whose key order follows insertion into ordered_json.
 * device and subject read columns by position, so they rely on the column lists deviceColumns and
 * subjectColumns.
 */
#include "core/Records.h"

#include "core/ApiError.h"
#include "storage/Database.h"

nlohmann::ordered_json Records::device(const Statement& row)
{
    nlohmann::ordered_json device;
    device["uuid"] = row.text(0).toStdString();
    device["deviceType"] = row.text(1).toStdString();
    device["name"] = row.text(2).toStdString();
    device["platformResponseDTO"] = { { "name", row.text(3).toStdString() }, { "apiKey", row.text(4).toStdString() } };
    // A NULL capabilities column leaves the key out rather than writing null.
    if (!row.isNull(5))
        device["capabilities"] = row.text(5).toStdString();
    return device;
}

nlohmann::ordered_json Records::subject(const Statement& row)
{
    return { { "uuid", row.text(0).toStdString() }, { "name", row.text(1).toStdString() },
        { "avatarType", row.text(2).toStdString() } };
}

nlohmann::ordered_json Records::subjectInGroup(Database& database, const QString& subjectUuid, const QString& groupUuid)
{
    // Because group_uuid is also matched, a subject of another group gives the same 404 as a
    // subject that does not exist.
    auto row = database.prepare((std::string(subjectColumns) + "WHERE uuid = ? AND group_uuid = ?").c_str());
    row.bindAll(subjectUuid, groupUuid);
    if (!row.step())
        throw ApiError(404, ErrorCode::subjectNotFound);
    return subject(row);
}
