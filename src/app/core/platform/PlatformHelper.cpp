#include "core/platform/PlatformHelper.h"

#include "core/platform/PlatformHelperOthers.h"

std::shared_ptr<PlatformHelper> PlatformHelper::instance()
{
    // Built once and shared with the service registry, which registers this same instance.
    static const std::shared_ptr<PlatformHelper> helper = std::make_shared<PlatformHelperOthers>();
    return helper;
}

QString PlatformHelper::languageCodeOf(const QString& localeName)
{
    if (localeName.size() > 2)
        return localeName.left(2);
    return QStringLiteral("en");
}
