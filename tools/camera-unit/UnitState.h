#pragma once

#include "backend/model/monitoring/Camera.h"
#include "messaging/model/AudioAnalysisSettingsData.h"
#include "messaging/model/MotionDetectionSettingsData.h"
#include "messaging/model/NotificationsSettingsData.h"
#include "messaging/model/SaveModeData.h"

#include <QList>
#include <QString>

// What the unit reports about itself and what the station's controls change. One unit, one state:
// a unit that watches several subjects reports the same values on each subject's topics.
struct UnitState {
    QList<Camera> cameras;
    int currentCamera = 0;
    int torch = 0;
    int audioThreshold = 60;
    int batteryLevel = 80;
    QString batteryState = QStringLiteral("charging");
    QString connectivity = QStringLiteral("wifi");
    // "active" while the measured sound is above the threshold.
    QString activity = QStringLiteral("inactive");
    NotificationsSettingsData notifications { true, true, true, true };
    MotionDetectionSettingsData motionDetection { false, false, false, QStringLiteral("medium") };
    AudioAnalysisSettingsData audioAnalysis { false };
    SaveModeData saveMode { false, false, false };

    // The media the station asked for; the peer connection will act on them.
    bool sendingAudio = false;
    bool sendingVideo = false;
    bool receivingVideo = false;

    bool torchAvailable() const
    {
        return currentCamera < cameras.size() && cameras[currentCamera].torch != QLatin1String("none");
    }
};
