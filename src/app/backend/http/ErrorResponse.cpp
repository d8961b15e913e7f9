/*
 * Converts the backend's error body between JSON and an ErrorResponse, in both directions.
 * fromJson parses the text and hands the result to fromMap, and any parse or field error comes
 * back as an empty result instead of an exception. toMap writes only the fields that are present,
 * so toJson's text reads back through fromJson as an equal value.
 */
#include "backend/http/ErrorResponse.h"

#include "backend/model/JsonFields.h"
#include "backend/model/JsonRecords.h"

#include <stdexcept>

using namespace JsonFields;
using namespace JsonRecords;

std::optional<ErrorResponse> ErrorResponse::fromMap(const Json& map)
{
    constexpr const char* name = "ErrorResponse";
    // The required and optional readers report a missing key or a wrong type by throwing; catching
    // std::exception here turns every such case into nullopt.
    try {
        requireObject(map, name);
        ErrorResponse response;
        response.errorCode = requiredInt(map, name, "errorCode");
        response.status = requiredInt(map, name, "status");
        // An absent optional key leaves the field empty rather than failing the whole body.
        response.exception = optionalText(map, name, "exception");
        response.message = optionalText(map, name, "message");
        response.path = optionalText(map, name, "path");
        return response;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<ErrorResponse> ErrorResponse::fromJson(const QByteArray& body)
{
    Json map;
    try {
        // A body that is empty or not JSON throws here and ends as nullopt before fromMap runs.
        map = Json::parse(body.toStdString());
    } catch (const Json::exception&) {
        return std::nullopt;
    }
    return fromMap(map);
}

Json ErrorResponse::toMap() const
{
    // The fields are written in this order, and an ordered object keeps it, so the dumped text
    // starts with errorCode and status.
    Json map = Json::object();
    map["errorCode"] = errorCode;
    map["status"] = status;
    // An empty optional writes no key at all, not a null, which keeps the round trip through
    // fromMap equal.
    if (exception)
        map["exception"] = JsonFields::toJson(*exception);
    if (message)
        map["message"] = JsonFields::toJson(*message);
    if (path)
        map["path"] = JsonFields::toJson(*path);
    return map;
}

QByteArray ErrorResponse::toJson() const
{
    return QByteArray::fromStdString(toMap().dump());
}

QString ErrorResponse::toString() const
{
    return QStringLiteral("ErrorResponse(")
        + fieldsToString({
            { "errorCode", QString::number(errorCode) },
            { "status", QString::number(status) },
            { "exception", optionalToString(exception) },
            { "message", optionalToString(message) },
            { "path", optionalToString(path) },
        })
        + QLatin1Char(')');
}
