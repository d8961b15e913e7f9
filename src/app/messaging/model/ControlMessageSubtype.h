/*
 * Names the commands sent to a camera unit plus the call-to-monitor request, and pairs each one
 * with its wire spelling through the WireNames specialization.
 */
#pragma once

#include "messaging/model/WireEnum.h"

#include <array>

// Commands to a camera unit, and the call-to-monitor request between devices.
// Travels as the value's name.
enum class ControlMessageSubtype {
    audio,
    video,
    speakVideo,
    videoPlayback,
    torch,
    playLullaby,
    audioThreshold,
    audioLevel,
    nextCamera,
    callToMonitor,
    notificationsSettings,
    motionDetectionSettings,
    audioAnalysisSettings,
    takeSnapshot,
    cameraServer,
    saveMode,
    playback,
};

template <>
struct WireNames<ControlMessageSubtype> {
    static constexpr const char* label = "ControlMessageSubtype";
    // Each name spells its enumerator exactly, in declaration order, seventeen names for seventeen
    // values; a new value needs its name added at the same position to keep the two lists aligned.
    static constexpr std::array names{"audio", "video", "speakVideo", "videoPlayback", "torch", "playLullaby", "audioThreshold", "audioLevel", "nextCamera", "callToMonitor", "notificationsSettings", "motionDetectionSettings", "audioAnalysisSettings", "takeSnapshot", "cameraServer", "saveMode", "playback"};
};
