#pragma once

#include "backend/model/subject/AvatarType.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// What the subject form saves: a new subject (no id) or a change, and optionally a newly picked
// picture.
struct SaveSubjectInput {
    std::optional<QString> subjectId;
    QString name;
    AvatarType avatarType = AvatarType::default1;
    // The subject's current custom picture, when it has one.
    std::optional<QString> avatarUrl;
    std::optional<QString> imagePath;
    std::optional<QByteArray> imageBytes;
    // Told the id of a newly made subject at once, before its picture goes up: a retry after a
    // failed upload then changes that subject instead of making a second one.
    std::function<void(const QString& subjectId)> onCreated;
};
