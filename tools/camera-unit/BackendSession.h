#pragma once

#include <QString>

// What the development backend gave the unit: its device id, its account's group and the account's
// session tokens, kept in memory for the calls the unit makes on the account's behalf.
struct BackendSession {
    QString deviceId;
    QString groupId;
    QString accessToken;
    QString refreshToken;
};
