#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>

// Reading and writing the fields of the JSON records. A required key that is missing or null, or a
// value of the wrong type, makes decoding fail with a decoding error (not one of the application's
// exceptions); keys a record does not list are ignored.
namespace JsonFields {

using Json = nlohmann::ordered_json;

inline const Json& required(const Json& map, const char* record, const char* key)
{
    if (!map.is_object())
        throw std::runtime_error(std::string(record) + ": not a JSON object");
    const auto found = map.find(key);
    if (found == map.end() || found->is_null())
        throw std::runtime_error(std::string(record) + ": missing required key \"" + key + "\"");
    return *found;
}

inline const Json* optional(const Json& map, const char* key)
{
    const auto found = map.find(key);
    if (found == map.end() || found->is_null())
        return nullptr;
    return &*found;
}

inline QString text(const Json& value, const char* record, const char* key)
{
    if (!value.is_string())
        throw std::runtime_error(std::string(record) + ": \"" + key + "\" is not a text");
    return QString::fromStdString(value.get<std::string>());
}

inline bool flag(const Json& value, const char* record, const char* key)
{
    if (!value.is_boolean())
        throw std::runtime_error(std::string(record) + ": \"" + key + "\" is not a boolean");
    return value.get<bool>();
}

inline QString requiredText(const Json& map, const char* record, const char* key)
{
    return text(required(map, record, key), record, key);
}

inline std::optional<QString> optionalText(const Json& map, const char* record, const char* key)
{
    if (const Json* value = optional(map, key))
        return text(*value, record, key);
    return std::nullopt;
}

inline bool requiredFlag(const Json& map, const char* record, const char* key)
{
    return flag(required(map, record, key), record, key);
}

// An absent list is an empty list.
inline QStringList textList(const Json& map, const char* record, const char* key)
{
    QStringList list;
    const Json* value = optional(map, key);
    if (!value)
        return list;
    if (!value->is_array())
        throw std::runtime_error(std::string(record) + ": \"" + key + "\" is not a list");
    for (const Json& item : *value)
        list.append(text(item, record, key));
    return list;
}

inline Json toJson(const QString& value)
{
    return value.toStdString();
}

inline Json parse(const QString& text, const char* record)
{
    try {
        return Json::parse(text.toStdString());
    } catch (const Json::parse_error& error) {
        throw std::runtime_error(std::string(record) + ": not JSON: " + error.what());
    }
}

} // namespace JsonFields
