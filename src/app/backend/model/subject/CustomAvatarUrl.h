#pragma once

#include <QString>

// Where a subject's uploaded picture is loaded from: the base URL (which ends with "/"), then
// "/wimsy2-controller/v1/images/" and the subject id. The base URL keeps its own final "/", so the
// path begins with two slashes; the backend answers that path, and the picture cache keys on it.
QString getCustomAvatarUrl(const QString& subjectId);
// The same for a given base URL.
QString getCustomAvatarUrl(const QString& baseUrl, const QString& subjectId);
