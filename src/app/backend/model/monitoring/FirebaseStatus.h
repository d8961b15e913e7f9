#pragma once

#include <QString>
#include <QtGlobal>

#include <nlohmann/json.hpp>

// A camera unit's alert about its subject, as a push message carries it: which subject, when
// (milliseconds since 1970), what (a FirebaseStatusType value) and from which device.
struct FirebaseStatus {
    QString fromSubject;
    qint64 createdAt = 0;
    QString statusType;
    QString from;

    // Every key is required; a missing key or a wrong type throws.
    static FirebaseStatus fromMap(const nlohmann::ordered_json& map);
    static FirebaseStatus fromJson(const QString& text);
    nlohmann::ordered_json toMap() const;
    QString toJson() const;
    bool operator==(const FirebaseStatus&) const = default;
};
