/*
 * Converts one camera entry of a capabilities list between JSON and text. All three keys are
 * required, and orientation and torch are kept as raw strings, so orientation is not checked
 * against CameraOrientation here.
 */
#include "backend/model/monitoring/Camera.h"

#include "backend/model/JsonFields.h"
#include "backend/model/JsonRecords.h"

using namespace JsonFields;
using namespace JsonRecords;

Camera Camera::fromMap(const Json& map)
{
    constexpr const char* name = "Camera";
    requireObject(map, name);
    Camera record;
    record.id = requiredText(map, name, "id");
    record.orientation = requiredText(map, name, "orientation");
    record.torch = requiredText(map, name, "torch");
    return record;
}

Json Camera::toMap() const
{
    Json map = Json::object();
    map["id"] = JsonFields::toJson(id);
    map["orientation"] = JsonFields::toJson(orientation);
    map["torch"] = JsonFields::toJson(torch);
    return map;
}

QByteArray Camera::toJson() const
{
    return QByteArray::fromStdString(toMap().dump());
}

// Every field is listed unmasked, in the same order as toMap.
QString Camera::toString() const
{
    return QStringLiteral("Camera(")
        + fieldsToString({
            { "id", id },
            { "orientation", orientation },
            { "torch", torch },
        })
        + QLatin1Char(')');
}
