#pragma once

#include "backend/model/monitoring/Capabilities.h"

#include <QList>
#include <QString>

#include <optional>

// Which optional tiles the unit's settings screen shows: motion detection and audio analysis when
// the unit's capabilities say so (not while they are unknown), "Saving" when its software has the
// save modes.
struct MonitorSettingsMenuSettings {
    enum class Tile { noiseSensitivity, motionDetection, videoQuality, lightIntensity, saving, audioAnalysis };

    bool isMotionDetectionSupported = false;
    bool supportsSaveMode = false;
    bool isAudioAnalysisSupported = false;

    static MonitorSettingsMenuSettings from(const std::optional<Capabilities>& capabilities, bool supportsSaveMode);
    // The tiles in the order the screen shows them.
    QList<Tile> tiles() const;
    // "noiseSensitivity", "motionDetection", … as the screen names them.
    static QString tileName(Tile tile);

    bool operator==(const MonitorSettingsMenuSettings&) const = default;
};
