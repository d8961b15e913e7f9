#pragma once

#include "messaging/model/UnreadablePayloadException.h"
#include "messaging/model/WireEnum.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <limits>
#include <optional>
#include <string>

// Reading and writing the keys of the message payload records. A required key that is missing or
// null, or any key of the wrong type, makes the record unreadable; keys a record does not know are
// ignored.
namespace PayloadFields {

using Json = nlohmann::ordered_json;

[[noreturn]] inline void unreadable(const char* record, const QString& why)
{
    throw UnreadablePayloadException(QString::fromLatin1(record) + QStringLiteral(": ") + why);
}

inline void requireObject(const Json& map, const char* record)
{
    if (!map.is_object())
        unreadable(record, QStringLiteral("not a JSON object"));
}

inline const Json& required(const Json& map, const char* record, const char* key)
{
    requireObject(map, record);
    const auto found = map.find(key);
    if (found == map.end() || found->is_null())
        unreadable(record, QStringLiteral("missing required key \"%1\"").arg(QLatin1String(key)));
    return *found;
}

inline const Json* optional(const Json& map, const char* record, const char* key)
{
    requireObject(map, record);
    const auto found = map.find(key);
    if (found == map.end() || found->is_null())
        return nullptr;
    return &*found;
}

inline QString asText(const Json& value, const char* record, const char* key)
{
    if (!value.is_string())
        unreadable(record, QStringLiteral("\"%1\" is not a text").arg(QLatin1String(key)));
    return QString::fromStdString(value.get<std::string>());
}

inline bool asBool(const Json& value, const char* record, const char* key)
{
    if (!value.is_boolean())
        unreadable(record, QStringLiteral("\"%1\" is not a boolean").arg(QLatin1String(key)));
    return value.get<bool>();
}

inline int asInt(const Json& value, const char* record, const char* key)
{
    if (value.is_number_unsigned()) {
        if (value.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<int>::max()))
            return int(value.get<std::uint64_t>());
    } else if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
            return int(number);
    }
    unreadable(record, QStringLiteral("\"%1\" is not a whole number").arg(QLatin1String(key)));
}

inline double asNumber(const Json& value, const char* record, const char* key)
{
    if (!value.is_number())
        unreadable(record, QStringLiteral("\"%1\" is not a number").arg(QLatin1String(key)));
    return value.get<double>();
}

inline QStringList asTextList(const Json& value, const char* record, const char* key)
{
    if (!value.is_array())
        unreadable(record, QStringLiteral("\"%1\" is not a list").arg(QLatin1String(key)));
    QStringList list;
    for (const Json& item : value)
        list.append(asText(item, record, key));
    return list;
}

template <typename E>
E asEnum(const Json& value, const char* record, const char* key)
{
    return requireWireName<E>(asText(value, record, key));
}

inline Json textValue(const QString& value)
{
    return value.toStdString();
}

inline Json textListValue(const QStringList& values)
{
    Json list = Json::array();
    for (const QString& value : values)
        list.push_back(value.toStdString());
    return list;
}

// Compact JSON text, as records travel in the envelope's "data".
inline QString compact(const Json& value)
{
    return QString::fromStdString(value.dump());
}

// How deep a received value may nest. Records nest a few levels; copying and writing a JSON value
// recurse once per level, so a publication nested tens of thousands of levels deep would exhaust the
// stack long after the parser (which does not recurse) has taken it.
inline constexpr int kMaxNesting = 64;

// Decodes a record's JSON text; anything but JSON, or JSON nested deeper than kMaxNesting, is
// unreadable.
inline Json parse(const QString& text, const char* record)
{
    const auto limitNesting = [record](int depth, Json::parse_event_t, Json&) {
        if (depth > kMaxNesting)
            unreadable(record, QStringLiteral("nested deeper than %1 levels").arg(kMaxNesting));
        return true;
    };
    try {
        return Json::parse(text.toStdString(), limitNesting);
    } catch (const Json::exception& error) {
        unreadable(record, QStringLiteral("not JSON: ") + QString::fromUtf8(error.what()));
    }
}

// Decodes JSON text whose nesting the caller has already bounded (the received publications count
// their brackets while they are read); anything but JSON is unreadable.
inline Json parseText(const std::string& text, const char* record)
{
    try {
        return Json::parse(text);
    } catch (const Json::exception& error) {
        unreadable(record, QStringLiteral("not JSON: ") + QString::fromUtf8(error.what()));
    }
}

} // namespace PayloadFields
