/*
 * Builds the menu's flags from the unit's capabilities and save-mode support, then turns them into
 * the ordered tile list and the names the screen uses.
 */
#include "features/monitoring/settings/MonitorSettingsMenuSettings.h"

MonitorSettingsMenuSettings MonitorSettingsMenuSettings::from(
    const std::optional<Capabilities>& capabilities, bool supportsSaveMode)
{
    MonitorSettingsMenuSettings menu;
    menu.supportsSaveMode = supportsSaveMode;
    // Unknown capabilities leave both capability tiles off.
    if (capabilities) {
        menu.isMotionDetectionSupported = capabilities->isMotionDetectionSupported;
        menu.isAudioAnalysisSupported = capabilities->isAudioAnalysisSupported;
    }
    return menu;
}

QList<MonitorSettingsMenuSettings::Tile> MonitorSettingsMenuSettings::tiles() const
{
    // Noise sensitivity, video quality and light intensity are always listed; with every flag set
    // the order is noise, motion, video, light, saving, audio.
    QList<Tile> shown { Tile::noiseSensitivity };
    if (isMotionDetectionSupported)
        shown.append(Tile::motionDetection);
    shown.append({ Tile::videoQuality, Tile::lightIntensity });
    if (supportsSaveMode)
        shown.append(Tile::saving);
    if (isAudioAnalysisSupported)
        shown.append(Tile::audioAnalysis);
    return shown;
}

QString MonitorSettingsMenuSettings::tileName(Tile tile)
{
    switch (tile) {
    case Tile::noiseSensitivity:
        return QStringLiteral("noiseSensitivity");
    case Tile::motionDetection:
        return QStringLiteral("motionDetection");
    case Tile::videoQuality:
        return QStringLiteral("videoQuality");
    case Tile::lightIntensity:
        return QStringLiteral("lightIntensity");
    case Tile::saving:
        return QStringLiteral("saving");
    case Tile::audioAnalysis:
        return QStringLiteral("audioAnalysis");
    }
    // Reached only for a value outside the enum.
    return {};
}
