/*
 * Lists the kinds of status a camera unit reports, with their wire names; WireNames pairs each
 * value with the text at the same index.
 */
#pragma once

#include "messaging/model/WireEnum.h"

#include <array>

// What a camera unit reports about its subject.
// Travels as the value's name.
enum class StatusMessageSubtype {
    state,
    audioLevel,
    audioThreshold,
    torch,
    torchAvailable,
    currentCameraId,
    battery,
    notificationsSettings,
    motionDetectionSettings,
    audioAnalysisSettings,
    connectivity,
    vpn,
    motion,
    audioAnalysis,
    speak,
    videoPlayback,
    lullaby,
    cameraServer,
    saveMode,
    playback,
};

template <>
struct WireNames<StatusMessageSubtype> {
    static constexpr const char* label = "StatusMessageSubtype";
    // Names must stay in the enum's order, because wireName indexes this array by the value and
    // fromWireName casts the found index back. For example, torch is index 3, so "torch" or
    // "TORCH" reads as torch.
    static constexpr std::array names{"state", "audioLevel", "audioThreshold", "torch", "torchAvailable", "currentCameraId", "battery", "notificationsSettings", "motionDetectionSettings", "audioAnalysisSettings", "connectivity", "vpn", "motion", "audioAnalysis", "speak", "videoPlayback", "lullaby", "cameraServer", "saveMode", "playback"};
};
