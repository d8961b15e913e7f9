/*
 * Maps AvatarType values to and from their raw texts through one table that is searched in order.
 */
#include "backend/model/subject/AvatarType.h"

#include <array>
#include <utility>

namespace {

// Both directions search this table, so a new kind needs an entry here and a larger array size.
const std::array<std::pair<AvatarType, const char*>, 5> rawValues { {
    { AvatarType::default1, "DEFAULT_1" },
    { AvatarType::default2, "DEFAULT_2" },
    { AvatarType::default3, "DEFAULT_3" },
    { AvatarType::default4, "DEFAULT_4" },
    { AvatarType::customizable, "CUSTOMIZABLE" },
} };

} // namespace

QString avatarTypeRawValue(AvatarType type)
{
    for (const auto& [value, raw] : rawValues) {
        if (value == type)
            return QString::fromLatin1(raw);
    }
    // Reached only for a value that is not in the table; such a value gets the first entry's raw
    // text.
    return QString::fromLatin1(rawValues.front().second);
}

AvatarType avatarTypeFromRaw(const QString& rawValue)
{
    for (const auto& [value, raw] : rawValues) {
        if (rawValue == QLatin1String(raw))
            return value;
    }
    return AvatarType::default1;
}
