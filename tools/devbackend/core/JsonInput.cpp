/*
 * Parses a request body into a JSON object and answers typed lookups by key, refusing the request
 * with a 400 ApiError whenever a value is malformed. fromBody is the only way to build one, so
 * every instance holds an object. Each getter goes through find, and the required getters build on
 * the optional ones, so a missing key and a wrong type give different messages.
 */
#include "core/JsonInput.h"

#include "core/ApiError.h"

namespace {

ApiError wrongKey(const char* key, const char* expected)
{
    return ApiError::badRequest(
        QStringLiteral("Key \"%1\" must be %2.").arg(QLatin1String(key), QLatin1String(expected)));
}

} // namespace

JsonInput JsonInput::fromBody(const QByteArray& body)
{
    // The final false makes the parser return a discarded value on malformed text instead of
    // throwing, so a bad body becomes a 400 rather than a parse exception.
    nlohmann::json value = nlohmann::json::parse(body.cbegin(), body.cend(), nullptr, false);
    if (value.is_discarded())
        throw ApiError::badRequest(QStringLiteral("The body is not valid JSON."));
    if (!value.is_object())
        throw ApiError::badRequest(QStringLiteral("The body must be a JSON object."));
    return JsonInput(std::move(value));
}

const nlohmann::json* JsonInput::find(const char* key) const
{
    const auto it = m_value.find(key);
    // A key set to null counts as missing, so {"name": null} reads as absent for optional getters
    // and as "is required" for required ones.
    if (it == m_value.end() || it->is_null())
        return nullptr;
    return &*it;
}

bool JsonInput::has(const char* key) const
{
    return find(key) != nullptr;
}

QString JsonInput::requiredString(const char* key) const
{
    const auto value = optionalString(key);
    if (!value)
        throw ApiError::badRequest(QStringLiteral("Key \"%1\" is required.").arg(QLatin1String(key)));
    return *value;
}

std::optional<QString> JsonInput::optionalString(const char* key) const
{
    const nlohmann::json* value = find(key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throw wrongKey(key, "a text");
    return QString::fromStdString(value->get<std::string>());
}

bool JsonInput::requiredBool(const char* key) const
{
    const auto value = optionalBool(key);
    if (!value)
        throw ApiError::badRequest(QStringLiteral("Key \"%1\" is required.").arg(QLatin1String(key)));
    return *value;
}

std::optional<bool> JsonInput::optionalBool(const char* key) const
{
    const nlohmann::json* value = find(key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        throw wrongKey(key, "a boolean");
    return value->get<bool>();
}

std::optional<qint64> JsonInput::optionalInteger(const char* key) const
{
    const nlohmann::json* value = find(key);
    if (!value)
        return std::nullopt;
    // A JSON value such as 3.0 is stored as a floating-point number, so it is refused here even
    // though its value is whole.
    if (!value->is_number_integer())
        throw wrongKey(key, "an integer");
    return value->get<qint64>();
}

QStringList JsonInput::stringList(const char* key) const
{
    const nlohmann::json* value = find(key);
    if (!value)
        return {};
    if (!value->is_array())
        throw wrongKey(key, "a list of texts");
    QStringList list;
    // Any element that is not text refuses the whole list, and the message names the list's key
    // rather than the element's position.
    for (const auto& item : *value) {
        if (!item.is_string())
            throw wrongKey(key, "a list of texts");
        list.append(QString::fromStdString(item.get<std::string>()));
    }
    return list;
}
