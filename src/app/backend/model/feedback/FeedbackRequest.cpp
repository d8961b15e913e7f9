/*
 * Converts a feedback record between JSON and text. fromMap decodes message and category as
 * required fields and email, image and log as optional ones; toMap writes them back in that same
 * order, and toJson is built on toMap.
 */
#include "backend/model/feedback/FeedbackRequest.h"

#include "backend/model/JsonFields.h"
#include "backend/model/JsonRecords.h"

using namespace JsonFields;
using namespace JsonRecords;

FeedbackRequest FeedbackRequest::fromMap(const Json& map)
{
    constexpr const char* name = "FeedbackRequest";
    requireObject(map, name);
    FeedbackRequest record;
    record.message = requiredText(map, name, "message");
    record.category = requiredText(map, name, "category");
    record.email = optionalText(map, name, "email");
    record.image = optionalText(map, name, "image");
    record.log = optionalText(map, name, "log");
    return record;
}

Json FeedbackRequest::toMap() const
{
    Json map = Json::object();
    map["message"] = JsonFields::toJson(message);
    map["category"] = JsonFields::toJson(category);
    // An absent optional is left out of the object rather than written as null, while a present
    // value is written even when it is an empty string.
    if (email)
        map["email"] = JsonFields::toJson(*email);
    if (image)
        map["image"] = JsonFields::toJson(*image);
    if (log)
        map["log"] = JsonFields::toJson(*log);
    return map;
}

QByteArray FeedbackRequest::toJson() const
{
    return QByteArray::fromStdString(toMap().dump());
}

QString FeedbackRequest::toString() const
{
    // Optional fields go through optionalToString, so every key still gets an entry in the
    // readable form when its value is absent.
    return QStringLiteral("FeedbackRequest(")
        + fieldsToString({
            { "message", message },
            { "category", category },
            { "email", optionalToString(email) },
            { "image", optionalToString(image) },
            { "log", optionalToString(log) },
        })
        + QLatin1Char(')');
}
