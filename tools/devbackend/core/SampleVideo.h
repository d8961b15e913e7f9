#pragma once

#include <QString>

// The short test video that clips without a file of their own are served from: a few seconds of
// GStreamer's test picture and tone in WebM (VP8 and Vorbis), made once per data directory.
class SampleVideo {
public:
    static QString relativePath() { return QStringLiteral("media/sample.webm"); }
    // Makes the file when it is missing; false with the reason in error when GStreamer cannot.
    static bool ensure(const QString& dataDir, QString* error);
};
