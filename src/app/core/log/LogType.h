#pragma once

#include <QString>

// The category of a log record, stored by index. Values nobody logs under still hold their place,
// because stored records refer to the indexes after them.
enum class LogType {
    error = 0,
    flow,
    http,
    mqtt,
    firebase,
    webrtc,
    billing,
    restart,
    discovery,
    memory,
    subject,
    pairing,
};

QString logTypeName(LogType type);
