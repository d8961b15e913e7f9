#pragma once

#include "backend/model/subject/AvatarType.h"

#include <QByteArray>
#include <QString>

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
};
