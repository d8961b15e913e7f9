#pragma once

#include <QtGlobal>

// Bounds on what one connection may make the server hold in memory or wait for.
struct HttpLimits {
    qint64 maxHeaderBytes = 64 * 1024;
    qint64 maxBodyBytes = 16 * 1024 * 1024;
    // An oversized body up to this size is read and dropped before the 413 goes out, so a client that
    // does not wait for "100 Continue" still reads the answer instead of a reset connection.
    qint64 maxDrainBytes = 64 * 1024 * 1024;
    int idleTimeoutMs = 60 * 1000;
};
