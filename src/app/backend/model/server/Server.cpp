/*
 * Converts one server entry between parsed JSON and a log line that masks the password; hostname,
 * port and user are required, and the other four keys are optional.
 */
#include "backend/model/server/Server.h"

#include "backend/model/JsonFields.h"
#include "backend/model/JsonRecords.h"

using namespace JsonFields;
using namespace JsonRecords;

Server Server::fromMap(const Json& map)
{
    constexpr const char* record = "Server";
    requireObject(map, record);
    Server server;
    server.hostname = requiredText(map, record, "hostname");
    server.password = optionalText(map, record, "password");
    server.port = requiredInt(map, record, "port");
    server.sslPort = optionalInt(map, record, "sslPort");
    server.user = requiredText(map, record, "user");
    server.wssPath = optionalText(map, record, "wssPath");
    server.wssPort = optionalInt(map, record, "wssPort");
    return server;
}

nlohmann::ordered_json Server::toMap() const
{
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    map["hostname"] = hostname.toStdString();
    // Absent optionals are left out rather than written as null, so an entry decoded without them
    // encodes without them.
    if (password)
        map["password"] = password->toStdString();
    map["port"] = port;
    if (sslPort)
        map["sslPort"] = *sslPort;
    map["user"] = user.toStdString();
    if (wssPath)
        map["wssPath"] = wssPath->toStdString();
    if (wssPort)
        map["wssPort"] = *wssPort;
    return map;
}

QString Server::toString() const
{
    // Each single-argument arg fills the lowest remaining marker, then the three-argument call
    // fills %3 to %5. For example, host h, port 3478, no sslPort, user u and a password give
    // "Server[h:3478, sslPort -, user u, password ***]".
    return QStringLiteral("Server[%1:%2, sslPort %3, user %4, password %5]")
        .arg(hostname)
        .arg(port)
        .arg(sslPort ? QString::number(*sslPort) : QStringLiteral("-"), user,
            password ? QStringLiteral("***") : QStringLiteral("-"));
}
