/*
 * Builds a subject's uploaded-picture URL by plain concatenation, using either the build variant's
 * base URL or a given one.
 */
#include "backend/model/subject/CustomAvatarUrl.h"

#include "core/BuildVariant.h"

QString getCustomAvatarUrl(const QString& subjectId)
{
    return getCustomAvatarUrl(BuildVariant::current().baseUrl, subjectId);
}

QString getCustomAvatarUrl(const QString& baseUrl, const QString& subjectId)
{
    return baseUrl + QStringLiteral("/wimsy2-controller/v1/images/") + subjectId;
}
