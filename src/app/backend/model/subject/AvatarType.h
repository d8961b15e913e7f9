#pragma once

#include <QString>

// A subject's picture kind, stored by its raw value. The four defaults are built-in pictures;
// `customizable` means the subject has an uploaded picture.
enum class AvatarType {
    default1,
    default2,
    default3,
    default4,
    customizable,
};

// "DEFAULT_1" … "DEFAULT_4", "CUSTOMIZABLE".
QString avatarTypeRawValue(AvatarType type);
// Exact comparison; a raw value that matches none reads as `default1`.
AvatarType avatarTypeFromRaw(const QString& rawValue);
