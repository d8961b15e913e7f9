#pragma once

#include "backend/model/monitoring/Camera.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

// What a camera unit can do; a device record carries it as a JSON text.
struct Capabilities {
    QList<Camera> cameras;
    QStringList codecs;
    bool isMotionDetectionSupported = false;
    bool isMotionRecordingSupported = false;
    bool isMotionSirenSupported = false;
    bool isPlaybackSupported = false;
    bool isAudioAnalysisSupported = false;

    // Decodes a parsed JSON object; a missing required key or a wrong type throws a decoding error.
    static Capabilities fromMap(const nlohmann::ordered_json& map);
    // The JSON object with the keys in wire order; absent optional keys are left out.
    nlohmann::ordered_json toMap() const;
    QByteArray toJson() const;
    // A readable form for logs and test failures.
    QString toString() const;

    bool operator==(const Capabilities&) const = default;
};
