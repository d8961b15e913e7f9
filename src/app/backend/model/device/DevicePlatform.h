#pragma once

#include <QString>

// The platform a device runs on, as the backend names it.
enum class DevicePlatform {
    android,
    ios,
    watchos,
    tvos,
    macos,
    windows,
    web,
    linux,
    unknown,
};

QString devicePlatformName(DevicePlatform platform);
// Ignores letter case; a name that is not listed gives `unknown`.
DevicePlatform devicePlatformFromName(const QString& name);
