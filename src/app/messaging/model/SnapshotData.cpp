/*
 * Moves a snapshot request between JSON and the struct; the single required key "subjectId" is its
 * whole content, read in fromMap and written back by toMap.
 */
#include "messaging/model/SnapshotData.h"

#include "messaging/model/PayloadFields.h"

namespace {
constexpr const char* kSnapshotDataRecord = "SnapshotData";
}

SnapshotData SnapshotData::fromMap(const nlohmann::ordered_json& map)
{
    PayloadFields::requireObject(map, kSnapshotDataRecord);
    SnapshotData record;
    record.subjectId = PayloadFields::asText(PayloadFields::required(map, kSnapshotDataRecord, "subjectId"), kSnapshotDataRecord, "subjectId");
    return record;
}

SnapshotData SnapshotData::fromJson(const QString& text)
{
    return fromMap(PayloadFields::parse(text, kSnapshotDataRecord));
}

nlohmann::ordered_json SnapshotData::toMap() const
{
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    map["subjectId"] = PayloadFields::textValue(subjectId);
    return map;
}

QString SnapshotData::toJson() const
{
    return PayloadFields::compact(toMap());
}

QString SnapshotData::toString() const
{
    // Diagnostic text: the record name followed by toJson's output, so a request for subject "a"
    // prints SnapshotData and then its one-key object.
    return QString::fromLatin1(kSnapshotDataRecord) + toJson();
}
