#pragma once

#include <QString>

#include <optional>

// What a camera unit's alert is about.
enum class FirebaseStatusType {
    noiseLevelExceeded,
    noiseLevelDecreased,
    motionDetected,
    lowBatteryLevel,
    chargerRequired,
    deviceSoundsEnabled,
    monitoringStarted,
    monitoringEndedByChildDevice,
    broadcastVideoUploaded,
    babyCryDetected,
    speechDetected,
};

// "NOISE_LEVEL_EXCEEDED" … "SPEECH_DETECTED".
QString firebaseStatusTypeValue(FirebaseStatusType type);
// Exactly one of the wire values; anything else is nothing.
std::optional<FirebaseStatusType> firebaseStatusTypeFromValue(const QString& value);
