/*
 * Converts the server settings between parsed JSON and a log line. Each of the four keys is
 * optional, so every field is a std::optional, and an absent key stays absent through decoding,
 * encoding and printing.
 */
#include "backend/model/server/ServerSettingsResponse.h"

#include "backend/model/JsonFields.h"
#include "backend/model/JsonRecords.h"

#include <QStringList>

namespace {
constexpr const char* kServerSettingsResponseRecord = "ServerSettingsResponse";

// An absent list prints as "-" and an empty one as "[]". A list of two prints as "[a, b]", where
// each item comes from Server::toString, which masks passwords.
QString serverListText(const std::optional<QList<Server>>& servers)
{
    if (!servers)
        return QStringLiteral("-");
    QStringList texts;
    for (const Server& server : *servers)
        texts.append(server.toString());
    return QLatin1Char('[') + texts.join(QStringLiteral(", ")) + QLatin1Char(']');
}
} // namespace

ServerSettingsResponse ServerSettingsResponse::fromMap(const nlohmann::ordered_json& map)
{
    JsonRecords::requireObject(map, kServerSettingsResponseRecord);
    ServerSettingsResponse settings;
    // The single broker is decoded as one Server record; the three lists are decoded as lists of
    // Server records.
    settings.mqttServer = JsonRecords::optionalRecord<Server>(map, "mqttServer");
    settings.mqttServers = JsonRecords::optionalRecordList<Server>(map, kServerSettingsResponseRecord, "mqttServers");
    settings.stunServers = JsonRecords::optionalRecordList<Server>(map, kServerSettingsResponseRecord, "stunServers");
    settings.turnServers = JsonRecords::optionalRecordList<Server>(map, kServerSettingsResponseRecord, "turnServers");
    return settings;
}

nlohmann::ordered_json ServerSettingsResponse::toMap() const
{
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    if (mqttServer)
        map["mqttServer"] = mqttServer->toMap();
    if (mqttServers)
        map["mqttServers"] = JsonRecords::recordListToJson(*mqttServers);
    if (stunServers)
        map["stunServers"] = JsonRecords::recordListToJson(*stunServers);
    if (turnServers)
        map["turnServers"] = JsonRecords::recordListToJson(*turnServers);
    return map;
}

QString ServerSettingsResponse::toString() const
{
    // One multi-argument arg call fills all four markers in a single pass, so a "%" marker inside
    // a server's text is not substituted again.
    return QStringLiteral("ServerSettingsResponse[mqttServer %1, mqttServers %2, stunServers %3, turnServers %4]")
        .arg(mqttServer ? mqttServer->toString() : QStringLiteral("-"), serverListText(mqttServers),
            serverListText(stunServers), serverListText(turnServers));
}
