#pragma once

#include <QString>

// Why a call of the HTTP client failed.
enum class HttpFailureKind {
    connectionTimeout,
    sendTimeout,
    receiveTimeout,
    badCertificate,
    // An answer with a status outside 200–299.
    badResponse,
    cancel,
    connectionError,
    unknown,
};

QString httpFailureKindName(HttpFailureKind kind);
