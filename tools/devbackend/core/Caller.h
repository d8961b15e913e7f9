#pragma once

#include <QString>

#include <optional>

// Who sent a request, as its authentication proved: the signed-in session for bearer requests, the
// platform of the API key for key requests.
struct Caller {
    qint64 sessionId = 0;
    QString userUuid;
    QString groupUuid;
    std::optional<QString> deviceUuid;
    QString platform;
    QString apiKey;
};
