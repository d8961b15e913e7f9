/*
 * Maps DevicePlatform values to the lower-case names the backend uses, and back again. Both
 * directions scan the same table, so they stay in step.
 */
#include "backend/model/device/DevicePlatform.h"

#include <array>
#include <utility>

namespace {

const std::array<std::pair<DevicePlatform, const char*>, 9> devicePlatformNames { {
    { DevicePlatform::android, "android" },
    { DevicePlatform::ios, "ios" },
    { DevicePlatform::watchos, "watchos" },
    { DevicePlatform::tvos, "tvos" },
    { DevicePlatform::macos, "macos" },
    { DevicePlatform::windows, "windows" },
    { DevicePlatform::web, "web" },
    { DevicePlatform::linux, "linux" },
    { DevicePlatform::unknown, "unknown" },
} };

} // namespace

QString devicePlatformName(DevicePlatform platform)
{
    for (const auto& [value, name] : devicePlatformNames) {
        // A value that has no entry in the table falls through to the name "unknown".
        if (value == platform)
            return QString::fromLatin1(name);
    }
    return QStringLiteral("unknown");
}

DevicePlatform devicePlatformFromName(const QString& name)
{
    for (const auto& [value, known] : devicePlatformNames) {
        // Case is ignored, so "Android" and "ANDROID" both match. A name that is not in the table
        // falls through to DevicePlatform::unknown.
        if (name.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return value;
    }
    return DevicePlatform::unknown;
}
