/*
 * Builds on JsonFields to decode and encode the records of the REST calls. Each record type
 * supplies a static fromMap and a member toMap, and the templates here call those to read optional
 * nested records and lists of records and to write lists back. The text helpers produce the pieces
 * that each record's toString joins through fieldsToString: "-" for an absent value and "***" for
 * a credential that is set. Every decoding failure is a std::runtime_error that names the record
 * and, where there is one, the key.
 */
#pragma once

#include "backend/model/JsonFields.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

// What the records of the REST calls share beyond the plain fields: whole numbers, nested records
// and lists of them, and the readable text form. Decoding failures are decoding errors, as in
// JsonFields.
namespace JsonRecords {

using Json = nlohmann::ordered_json;

// Record decoders call this first, so an array, string or number in place of an object fails under
// the record's name before any key is looked up.
inline void requireObject(const Json& map, const char* record)
{
    if (!map.is_object())
        throw std::runtime_error(std::string(record) + ": not a JSON object");
}

// A whole number that fits an int; 20.0 is accepted as 20, 20.5 is not.
inline int wholeNumber(const Json& value, const char* record, const char* key)
{
    double number = 0;
    if (value.is_number_integer()) {
        // Unsigned integers are checked separately. A value such as 3000000000 is above INT_MAX
        // and would wrap if it were converted straight to int.
        if (value.is_number_unsigned()) {
            const auto unsignedValue = value.get<std::uint64_t>();
            if (unsignedValue > std::uint64_t(std::numeric_limits<int>::max()))
                throw std::runtime_error(std::string(record) + ": \"" + key + "\" is out of range");
            return int(unsignedValue);
        }
        // Every integer that is not unsigned fits an int64_t, so this read is exact. The bounds
        // test then rejects a value such as -3000000000.
        const auto signedValue = value.get<std::int64_t>();
        if (signedValue < std::numeric_limits<int>::min() || signedValue > std::numeric_limits<int>::max())
            throw std::runtime_error(std::string(record) + ": \"" + key + "\" is out of range");
        return int(signedValue);
    }
    if (value.is_number_float())
        number = value.get<double>();
    else
        throw std::runtime_error(std::string(record) + ": \"" + key + "\" is not a number");
    // A float has to pass every test: NaN and infinity fail isfinite, 20.5 differs from
    // trunc(20.5) = 20, and 3e9 exceeds INT_MAX. The range test comes before the cast because
    // converting an out-of-range double to int is undefined behaviour.
    if (!std::isfinite(number) || number != std::trunc(number) || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        throw std::runtime_error(std::string(record) + ": \"" + key + "\" is not a whole number");
    return int(number);
}

inline int requiredInt(const Json& map, const char* record, const char* key)
{
    return wholeNumber(JsonFields::required(map, record, key), record, key);
}

// A time in milliseconds since 1970: a whole number (20.0 is accepted as 20, 20.5 is not).
inline qint64 requiredMillis(const Json& map, const char* record, const char* key)
{
    // Unlike wholeNumber, this has no int range test. An integer is read straight as qint64, and a
    // whole float such as 1.7e12 is cast to 1700000000000.
    const Json& value = JsonFields::required(map, record, key);
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float() && std::isfinite(value.get<double>())
        && value.get<double>() == std::trunc(value.get<double>()))
        return qint64(value.get<double>());
    throw std::runtime_error(std::string(record) + ": \"" + key + "\" is not a whole number");
}

inline std::optional<int> optionalInt(const Json& map, const char* record, const char* key)
{
    // Absent and null both give nullopt. A value that is present must still pass wholeNumber, so
    // the text "5" throws instead of being treated as absent.
    if (const Json* value = JsonFields::optional(map, key))
        return wholeNumber(*value, record, key);
    return std::nullopt;
}

template <typename T> std::optional<T> optionalRecord(const Json& map, const char* key)
{
    // T must provide a static fromMap. A missing or null key gives nullopt, and any other value is
    // handed to fromMap, whose own checks decide whether it throws.
    if (const Json* value = JsonFields::optional(map, key))
        return T::fromMap(*value);
    return std::nullopt;
}

// The records of a JSON array, as answers that are a bare list arrive.
template <typename T> QList<T> recordsFromArray(const Json& array, const char* record)
{
    if (!array.is_array())
        throw std::runtime_error(std::string(record) + ": not a list");
    QList<T> list;
    // Items are decoded in order. The first bad item throws, and the partly built list is
    // discarded.
    for (const Json& item : array)
        list.append(T::fromMap(item));
    return list;
}

// An absent list is an empty list.
template <typename T> QList<T> recordList(const Json& map, const char* record, const char* key)
{
    const Json* value = JsonFields::optional(map, key);
    // A missing or null key gives an empty list, so a caller cannot tell an absent list from [].
    // optionalRecordList keeps that difference.
    if (!value)
        return {};
    if (!value->is_array())
        throw std::runtime_error(std::string(record) + ": \"" + key + "\" is not a list");
    return recordsFromArray<T>(*value, record);
}

// A list that may be absent as a whole, where absent and empty mean different things.
template <typename T> std::optional<QList<T>> optionalRecordList(const Json& map, const char* record, const char* key)
{
    // The presence test is made here first because recordList would turn an absent key into an
    // empty list and lose the nullopt.
    if (!JsonFields::optional(map, key))
        return std::nullopt;
    return recordList<T>(map, record, key);
}

inline Json textListToJson(const QStringList& list)
{
    // Starting from Json::array() makes an empty list encode as [] rather than null.
    Json array = Json::array();
    for (const QString& item : list)
        array.push_back(JsonFields::toJson(item));
    return array;
}

template <typename T> Json recordListToJson(const QList<T>& list)
{
    // Each item's own toMap supplies its object, and an empty list still encodes as [].
    Json array = Json::array();
    for (const T& item : list)
        array.push_back(item.toMap());
    return array;
}

// Text forms. Credentials show only whether they are set.
inline QString masked(const QString& value)
{
    // An empty credential shows as empty text, so the log still tells an unset value from a set
    // one. Any non-empty value, whatever its length, becomes ***.
    return value.isEmpty() ? QString() : QStringLiteral("***");
}

inline QString maskedOptional(const std::optional<QString>& value)
{
    // There are three outcomes: absent gives "-", set but empty gives empty text, and anything
    // else gives ***.
    return value ? masked(*value) : QStringLiteral("-");
}

inline QString optionalToString(const std::optional<QString>& value)
{
    return value.value_or(QStringLiteral("-"));
}

inline QString optionalToString(const std::optional<int>& value)
{
    return value ? QString::number(*value) : QStringLiteral("-");
}

inline QString boolToString(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

inline QString listToString(const QStringList& list)
{
    // For example, {a, b} gives "[a, b]", and an empty list gives "[]".
    return QLatin1Char('[') + list.join(QStringLiteral(", ")) + QLatin1Char(']');
}

template <typename T> QString recordListToString(const QList<T>& list)
{
    QStringList texts;
    for (const T& item : list)
        texts.append(item.toString());
    return listToString(texts);
}

template <typename T> QString optionalRecordToString(const std::optional<T>& value)
{
    return value ? value->toString() : QStringLiteral("-");
}

template <typename T> QString optionalRecordListToString(const std::optional<QList<T>>& value)
{
    return value ? recordListToString(*value) : QStringLiteral("-");
}

// Keys are read as Latin-1 text. For example, {{"lang", "de"}, {"username", "x"}} gives "lang: de,
// username: x", which the record's toString then wraps in its name and parentheses.
inline QString fieldsToString(std::initializer_list<std::pair<const char*, QString>> fields)
{
    QStringList parts;
    for (const auto& [key, value] : fields)
        parts.append(QString::fromLatin1(key) + QStringLiteral(": ") + value);
    return parts.join(QStringLiteral(", "));
}

} // namespace JsonRecords
