/*
 * Converts a subject with its state flags between parsed JSON, JSON text and bytes, and can strip
 * it down to an ApiSubject; it has no log form.
 */
#include "backend/model/subject/SubjectWithState.h"

#include "backend/model/JsonFields.h"
#include "backend/model/JsonRecords.h"

using namespace JsonFields;
using namespace JsonRecords;

SubjectWithState SubjectWithState::fromMap(const Json& map)
{
    constexpr const char* record = "SubjectWithState";
    requireObject(map, record);
    SubjectWithState subject;
    subject.id = requiredText(map, record, "id");
    subject.name = requiredText(map, record, "name");
    subject.avatarType = requiredText(map, record, "avatarType");
    subject.active = requiredFlag(map, record, "active");
    subject.canBeDeleted = requiredFlag(map, record, "canBeDeleted");
    subject.customAvatarUrl = optionalText(map, record, "customAvatarUrl");
    subject.snapshotUrl = optionalText(map, record, "snapshotUrl");
    subject.slaveDeviceName = optionalText(map, record, "slaveDeviceName");
    subject.isPlaybackActive = requiredFlag(map, record, "isPlaybackActive");
    return subject;
}

// The text is parsed first and then decoded with fromMap, so both the parse and fromMap's key
// rules apply.
SubjectWithState SubjectWithState::fromJson(const QString& text)
{
    return fromMap(parse(text, "SubjectWithState"));
}

Json SubjectWithState::toMap() const
{
    Json map = Json::object();
    map["id"] = JsonFields::toJson(id);
    map["name"] = JsonFields::toJson(name);
    map["avatarType"] = JsonFields::toJson(avatarType);
    map["active"] = active;
    map["canBeDeleted"] = canBeDeleted;
    if (customAvatarUrl)
        map["customAvatarUrl"] = JsonFields::toJson(*customAvatarUrl);
    if (snapshotUrl)
        map["snapshotUrl"] = JsonFields::toJson(*snapshotUrl);
    if (slaveDeviceName)
        map["slaveDeviceName"] = JsonFields::toJson(*slaveDeviceName);
    map["isPlaybackActive"] = isPlaybackActive;
    return map;
}

QByteArray SubjectWithState::toJson() const
{
    return QByteArray::fromStdString(toMap().dump());
}

ApiSubject SubjectWithState::toApiSubject() const
{
    ApiSubject subject;
    // Only the three fields ApiSubject has are copied, with id becoming uuid; the flags and the
    // three optional texts are dropped.
    subject.uuid = id;
    subject.name = name;
    subject.avatarType = avatarType;
    return subject;
}
