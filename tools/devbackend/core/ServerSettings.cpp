/*
 * Validates server settings JSON and rebuilds it as ordered JSON holding only the known keys in a
 * fixed order. normalize handles the single mqttServer and three server lists, and each entry goes
 * through normalizeServer. replace stores the result only when no check throws. load turns a read,
 * parse or validation failure into error text instead of an exception.
 */
#include "core/ServerSettings.h"

#include "core/ApiError.h"

#include <QFile>

namespace {

ApiError invalid(const std::string& what)
{
    return ApiError::badRequest(QString::fromStdString("Server settings: " + what));
}

nlohmann::ordered_json normalizeServer(const nlohmann::json& server, const std::string& where)
{
    if (!server.is_object())
        throw invalid(where + " must be an object");
    nlohmann::ordered_json out;
    // text and integer treat a null value like an absent key: a required one fails, and an
    // optional one is left out of the output.
    auto text = [&](const char* key, bool required) {
        const auto it = server.find(key);
        if (it == server.end() || it->is_null()) {
            if (required)
                throw invalid(where + " needs \"" + key + "\"");
            return;
        }
        if (!it->is_string())
            throw invalid(where + "." + key + " must be a text");
        out[key] = *it;
    };
    auto integer = [&](const char* key, bool required) {
        const auto it = server.find(key);
        if (it == server.end() || it->is_null()) {
            if (required)
                throw invalid(where + " needs \"" + key + "\"");
            return;
        }
        if (!it->is_number_integer())
            throw invalid(where + "." + key + " must be an integer");
        out[key] = *it;
    };
    // The order of these calls is the key order of the output, and unlisted keys are dropped, so
    // {"hostname":"h","port":1,"user":"u","extra":1} loses "extra".
    text("hostname", true);
    text("password", false);
    integer("port", true);
    integer("sslPort", false);
    text("user", true);
    text("wssPath", false);
    integer("wssPort", false);
    return out;
}

} // namespace

ServerSettings::ServerSettings()
{
    // The default has no password, wssPath or wssPort and none of the server lists.
    m_value = { { "mqttServer",
        { { "hostname", "localhost" }, { "port", 1883 }, { "sslPort", 8883 }, { "user", "wimsy" } } } };
}

nlohmann::ordered_json ServerSettings::normalize(const nlohmann::json& settings)
{
    if (!settings.is_object())
        throw invalid("the settings must be an object");
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    if (settings.contains("mqttServer") && !settings["mqttServer"].is_null())
        out["mqttServer"] = normalizeServer(settings["mqttServer"], "mqttServer");
    // Each list is optional. An error in an entry names the list, for example "Server settings:
    // stunServers needs \"port\"".
    for (const char* list : { "mqttServers", "stunServers", "turnServers" }) {
        if (!settings.contains(list) || settings[list].is_null())
            continue;
        if (!settings[list].is_array())
            throw invalid(std::string(list) + " must be a list");
        nlohmann::ordered_json entries = nlohmann::ordered_json::array();
        for (const auto& entry : settings[list])
            entries.push_back(normalizeServer(entry, list));
        out[list] = entries;
    }
    return out;
}

void ServerSettings::replace(const nlohmann::json& settings)
{
    // normalize finishes before the assignment, so a refused record leaves the previous settings
    // in place.
    m_value = normalize(settings);
}

bool ServerSettings::load(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray content = file.readAll();
    const nlohmann::json parsed = nlohmann::json::parse(content.cbegin(), content.cend(), nullptr, false);
    if (parsed.is_discarded()) {
        *error = QStringLiteral("%1 is not valid JSON").arg(path);
        return false;
    }
    // Validation failures come from invalid as 400 ApiErrors, and only those are caught here, with
    // their message becoming the error text.
    try {
        replace(parsed);
    } catch (const ApiError& failure) {
        *error = QStringLiteral("%1: %2").arg(path, failure.message());
        return false;
    }
    return true;
}
