#pragma once

#include "backend/model/subject/ApiSubject.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// A subject as the subject screens show it: whether a camera unit watches it now, which one, and
// whether it may be deleted.
struct SubjectWithState {
    QString id;
    QString name;
    QString avatarType;
    bool active = false;
    bool canBeDeleted = false;
    std::optional<QString> customAvatarUrl;
    std::optional<QString> snapshotUrl;
    std::optional<QString> slaveDeviceName;
    bool isPlaybackActive = false;

    static SubjectWithState fromMap(const nlohmann::ordered_json& map);
    static SubjectWithState fromJson(const QString& text);
    nlohmann::ordered_json toMap() const;
    QByteArray toJson() const;
    ApiSubject toApiSubject() const;

    bool operator==(const SubjectWithState&) const = default;
};
