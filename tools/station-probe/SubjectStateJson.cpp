/*
 * Flattens a MasterSubject's readable values into one ordered JSON object for the probe's "state"
 * lines. Three helpers cover the recurring shapes: enumeration values become their key names,
 * optional texts become a string or null, and optional records become their toMap() contents or
 * null. The order of the assignments fixes the key order, which lets callers compare two snapshots
 * for equality.
 */
#include "SubjectStateJson.h"

#include "features/monitoring/MasterSubject.h"

#include <QMetaEnum>

namespace {

using Json = nlohmann::ordered_json;

template <typename E>
Json name(E value)
{
    // The key is looked up through Qt's meta-object data, so E must be an enumeration registered
    // with it.
    return QMetaEnum::fromType<E>().valueToKey(int(value));
}

Json text(const std::optional<QString>& value)
{
    return value ? Json(value->toStdString()) : Json();
}

template <typename Record>
Json record(const std::optional<Record>& value)
{
    return value ? value->toMap() : Json();
}

} // namespace

Json subjectStateJson(const MasterSubject& subject)
{
    Json state = Json::object();
    state["slaveDeviceId"] = text(subject.slaveDeviceId());
    state["connectionStatus"] = name(subject.connectionStatus());
    state["isConnecting"] = subject.isConnecting();
    state["activeState"] = name(subject.activeState());
    state["batteryState"] = { { "level", subject.batteryState().level }, { "state", name(subject.batteryState().state) } };
    state["connectivityState"] = name(subject.connectivityState());
    state["cameraOrientation"] = name(subject.cameraOrientation());
    // Absent cameras and an empty camera list stay distinct: null in the first case, [] in the
    // second.
    if (subject.cameras()) {
        Json cameras = Json::array();
        for (const Camera& camera : *subject.cameras())
            cameras.push_back(camera.toMap());
        state["cameras"] = cameras;
    } else {
        state["cameras"] = nullptr;
    }
    state["capabilities"] = record(subject.capabilities());
    state["canSwitchCamera"] = subject.canSwitchCamera();
    // canSwitchCamera is written twice, at the top level and inside cameraState, so both shapes
    // carry it.
    state["cameraState"]
        = { { "orientation", name(subject.cameraState().orientation) }, { "canSwitchCamera", subject.canSwitchCamera() } };
    state["torchBrightness"] = subject.torchBrightnessValue();
    state["torchAvailable"] = subject.torchAvailable();
    state["motionState"] = name(subject.motionState());
    const MotionDetectionSettings motion = subject.motionDetectionSettings();
    state["motionDetectionSettings"] = { { "enable", motion.enable },
        { "isSavingVideoEnabled", motion.isSavingVideoEnabled }, { "isMotionSirenEnabled", motion.isMotionSirenEnabled },
        { "motionDetectionIntensity", name(motion.motionDetectionIntensity) } };
    state["videoQuality"] = name(subject.videoQuality());
    state["audioThreshold"] = subject.audioThreshold();
    const QList<int>& history = subject.audioLevelHistory();
    // Only the size and the last sample are kept: a history of [3, 7, 5] becomes
    // {"count":3,"last":5}, and an empty one {"count":0,"last":null}. A new sample still changes
    // the count, and so the state.
    state["audioLevelHistory"]
        = { { "count", history.size() }, { "last", history.isEmpty() ? Json() : Json(history.last()) } };
    state["vpn"] = text(subject.vpn());
    const Notifications notifications = subject.currentNotificationsSettings();
    state["notificationsSettings"] = { { "unpluggedFromBatteryCharging", notifications.unpluggedFromBatteryCharging },
        { "batteryLowLevel", notifications.batteryLowLevel }, { "childDisconnect", notifications.childDisconnect },
        { "childAwake", notifications.childAwake }, { "motionDetected", notifications.motionDetected } };
    state["notificationVideoRecorded"] = subject.notificationVideoRecorded();
    state["isPowerSaveModeEnabled"] = subject.isPowerSaveModeEnabled();
    state["isLowDataModeEnabled"] = subject.isLowDataModeEnabled();
    state["supportsSaveMode"] = subject.supportsSaveMode();
    state["isAudioAnalysisEnabled"] = subject.isAudioAnalysisEnabled();
    // speak, audioAnalysis, videoPlayback, lullaby and cameraServer are optional records; each is
    // null while the session has none.
    state["speak"] = record(subject.speak());
    state["audioAnalysis"] = record(subject.audioAnalysis());
    state["videoPlayback"] = record(subject.videoPlayback());
    state["lullaby"] = record(subject.lullaby());
    state["cameraServer"] = record(subject.cameraServer());
    state["isListening"] = subject.isListening();
    state["isWatchingVideo"] = subject.isWatchingVideo();
    state["isTalking"] = subject.isTalking();
    state["isSendingVideo"] = subject.isSendingVideo();
    return state;
}
