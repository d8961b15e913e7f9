#pragma once

#include "backend/model/monitoring/ActiveState.h"
#include "backend/model/monitoring/Battery.h"
#include "backend/model/monitoring/Camera.h"
#include "backend/model/monitoring/CameraState.h"
#include "backend/model/monitoring/Capabilities.h"
#include "backend/model/monitoring/ConnectionStatus.h"
#include "backend/model/monitoring/ConnectivityState.h"
#include "backend/model/monitoring/MotionDetectionSettings.h"
#include "backend/model/monitoring/MotionState.h"
#include "backend/model/monitoring/Notifications.h"
#include "backend/model/monitoring/VideoQuality.h"
#include "core/AutoCancelSubscriptionMixin.h"
#include "features/monitoring/BaseSubject.h"
#include "media/PeerConnectionState.h"
#include "media/VideoRenderer.h"
#include "messaging/MqttSettings.h"
#include "messaging/model/AudioAnalysisData.h"
#include "messaging/model/CameraServerData.h"
#include "messaging/model/LullabyData.h"
#include "messaging/model/SpeakData.h"
#include "messaging/model/VideoPlaybackData.h"

#include <QList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class BaseMessage;
class InfoMessage;
class Messenger;
class MqttProvider;
class PeerConnection;
class PreferenceStore;
class RtcMessage;
class StatusMessage;
enum class ControlMessageSubtype;

// The live monitoring session of one subject (one child) on this station: the subject's messaging
// channel, the camera unit that serves the subject now, the peer connection to it, everything the
// unit reports as observable values, and every remote control the parent uses.
//
// The session binds only to the unit that discovery names for the subject (deviceIdForSubject):
// every session of the station hears the station's one rtc topic and may hear other units on the
// subject's topics, so a sender is trusted only when discovery vouches for it. A status from another
// unit on the subject's own topics is still applied, but never binds.
//
// Remote controls are optimistic: the local value changes first, then one control goes out; a
// control the broker does not take puts the value back and says so (controlNotSent). Media switches
// are remembered as pending, so every new connection restores the parent's last choice.
class MasterSubject : public BaseSubject, public AutoCancelSubscriptionMixin {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its subject view model")
    // Absent (null) until the session is bound to a camera unit.
    Q_PROPERTY(QVariant slaveDeviceId READ slaveDeviceIdValue NOTIFY slaveDeviceIdChanged)
    Q_PROPERTY(ConnectionStatus connectionStatus READ connectionStatus NOTIFY connectionStatusChanged)
    Q_PROPERTY(bool isConnecting READ isConnecting NOTIFY isConnectingChanged)
    Q_PROPERTY(ActiveState activeState READ activeState NOTIFY activeStateChanged)
    Q_PROPERTY(Battery batteryState READ batteryState NOTIFY batteryStateChanged)
    Q_PROPERTY(ConnectivityState connectivityState READ connectivityState NOTIFY connectivityStateChanged)
    Q_PROPERTY(CameraOrientation cameraOrientation READ cameraOrientation NOTIFY cameraOrientationChanged)
    // Lists of {id, orientation, torch}; null until known.
    Q_PROPERTY(QVariant cameras READ camerasValue NOTIFY camerasChanged)
    Q_PROPERTY(QVariant capabilities READ capabilitiesValue NOTIFY capabilitiesChanged)
    Q_PROPERTY(bool canSwitchCamera READ canSwitchCamera NOTIFY canSwitchCameraChanged)
    Q_PROPERTY(CameraState cameraState READ cameraState NOTIFY cameraStateChanged)
    Q_PROPERTY(int torchBrightness READ torchBrightnessValue NOTIFY torchBrightnessChanged)
    Q_PROPERTY(bool torchAvailable READ torchAvailable NOTIFY torchAvailableChanged)
    Q_PROPERTY(MotionState motionState READ motionState NOTIFY motionStateChanged)
    Q_PROPERTY(MotionDetectionSettings motionDetectionSettings READ motionDetectionSettings NOTIFY
            motionDetectionSettingsChanged)
    Q_PROPERTY(VideoQuality videoQuality READ videoQuality NOTIFY videoQualityChanged)
    Q_PROPERTY(int audioThreshold READ audioThreshold NOTIFY audioThresholdChanged)
    Q_PROPERTY(QVariantList audioLevelHistory READ audioLevelHistoryValue NOTIFY audioLevelHistoryChanged)
    Q_PROPERTY(QVariant vpn READ vpnValue NOTIFY vpnChanged)
    Q_PROPERTY(Notifications notificationsSettings READ currentNotificationsSettings NOTIFY notificationsSettingsChanged)
    Q_PROPERTY(bool notificationVideoRecorded READ notificationVideoRecorded NOTIFY notificationVideoRecordedChanged)
    Q_PROPERTY(bool isPowerSaveModeEnabled READ isPowerSaveModeEnabled NOTIFY isPowerSaveModeEnabledChanged)
    Q_PROPERTY(bool isLowDataModeEnabled READ isLowDataModeEnabled NOTIFY isLowDataModeEnabledChanged)
    Q_PROPERTY(bool supportsSaveMode READ supportsSaveMode NOTIFY supportsSaveModeChanged)
    Q_PROPERTY(bool isAudioAnalysisEnabled READ isAudioAnalysisEnabled NOTIFY isAudioAnalysisEnabledChanged)
    // The latest records of these status subtypes as maps of their fields; null until reported.
    Q_PROPERTY(QVariant speak READ speakValue NOTIFY speakChanged)
    Q_PROPERTY(QVariant audioAnalysis READ audioAnalysisValue NOTIFY audioAnalysisChanged)
    Q_PROPERTY(QVariant videoPlayback READ videoPlaybackValue NOTIFY videoPlaybackChanged)
    Q_PROPERTY(QVariant lullaby READ lullabyValue NOTIFY lullabyChanged)
    Q_PROPERTY(QVariant cameraServer READ cameraServerValue NOTIFY cameraServerChanged)
    Q_PROPERTY(bool isListening READ isListening NOTIFY isListeningChanged)
    Q_PROPERTY(bool isWatchingVideo READ isWatchingVideo NOTIFY isWatchingVideoChanged)
    Q_PROPERTY(bool isTalking READ isTalking NOTIFY isTalkingChanged)
    Q_PROPERTY(bool isSendingVideo READ isSendingVideo NOTIFY isSendingVideoChanged)
    // What the next connection restores: the parent's last choice for each media switch.
    Q_PROPERTY(bool pendingListen READ pendingListen NOTIFY pendingChanged)
    Q_PROPERTY(bool pendingWatchVideo READ pendingWatchVideo NOTIFY pendingChanged)
    Q_PROPERTY(bool pendingTalk READ pendingTalk NOTIFY pendingChanged)
    Q_PROPERTY(bool pendingSendVideo READ pendingSendVideo NOTIFY pendingChanged)
    Q_PROPERTY(VideoRenderer* remoteRenderer READ remoteRenderer CONSTANT)
    Q_PROPERTY(VideoRenderer* localRenderer READ localRenderer CONSTANT)
    Q_PROPERTY(int remoteAudioBuffers READ remoteAudioBuffers NOTIFY remoteAudioBuffer)
    Q_PROPERTY(int remoteVideoFrames READ remoteVideoFrames NOTIFY remoteVideoFrame)
public:
    // Which camera unit discovery knows for a subject id now, if any.
    using DeviceIdForSubject = std::function<std::optional<QString>(const QString& subjectId)>;
    // Makes the subject's messenger: the shared broker connection by default; tests hand in their own.
    using MessengerFactory = std::function<std::shared_ptr<Messenger>(const MqttSettings& settings)>;

    explicit MasterSubject(std::shared_ptr<PreferenceStore> preferences, MessengerFactory makeMessenger = {},
        QObject* parent = nullptr);
    ~MasterSubject() override;

    // Binds the session to the subject's messaging settings (role master, with the subject id).
    void setSettings(const MqttSettings& settings);
    DeviceIdForSubject deviceIdForSubject;
    // Ends the session: the peer connection with its capture and timers, the renderers, the
    // subscriptions, the messenger and every listener. The values keep their last state and are
    // no longer announced.
    void dispose();
    bool isDisposed() const { return m_disposed; }

    // The one callback given to the messenger; dispatches by type.
    void messageReceived(const std::shared_ptr<const BaseMessage>& message);
    void statusMessageReceived(const StatusMessage& message);
    void infoMessageReceived(const InfoMessage& message);
    void rtcMessageReceived(const RtcMessage& message);

    void initiatePeerConnection(const QString& deviceId);
    void stopPeerConnection();
    // Each answers whether the request took effect (stored as pending, or applied and sent): false
    // when another station is talking with video (startSendingVideo) or the control was not sent.
    Q_INVOKABLE bool startListening(bool enable);
    Q_INVOKABLE bool startWatchingVideo(bool enable);
    Q_INVOKABLE bool startTalking(bool enable);
    Q_INVOKABLE bool startSendingVideo(bool enable);

    // Local state from other parts of the station; nothing is sent.
    void setCameras(const QList<Camera>& cameras);
    void updateCapabilities(const Capabilities& capabilities);
    void updateSupportsSaveMode(bool supported);
    void updateActiveState(ActiveState state);

    // Remote controls: the local value first, then one control message to the unit.
    Q_INVOKABLE void switchCamera();
    Q_INVOKABLE void updateTorch(int value);
    Q_INVOKABLE void updateMotionDetection(bool enable);
    void updateMotionDetectionIntensity(MotionDetectionIntensity intensity);
    Q_INVOKABLE void updateMotionDetectionRecordSettings(bool enable);
    void updateNotificationsSettings(const Notifications& notifications);
    Q_INVOKABLE void updatePowerSaveMode(bool enabled);
    Q_INVOKABLE void updateLowDataMode(bool enabled);
    void updateVideoQuality(VideoQuality quality);
    Q_INVOKABLE void updateAudioAnalysis(bool enabled);
    Q_INVOKABLE void updateAudioThreshold(int value);
    // Only a preference of this station, per subject.
    Q_INVOKABLE void updateNotificationVideoRecorded(bool enabled);

    const std::optional<QString>& slaveDeviceId() const { return m_slaveDeviceId; }
    QString ownDeviceId() const { return m_ownDeviceId; }
    const std::optional<MqttSettings>& settings() const { return m_settings; }
    ConnectionStatus connectionStatus() const { return m_connectionStatus; }
    bool isConnecting() const { return m_isConnecting; }
    ActiveState activeState() const { return m_activeState; }
    Battery batteryState() const { return m_batteryState; }
    ConnectivityState connectivityState() const { return m_connectivityState; }
    CameraOrientation cameraOrientation() const { return m_cameraOrientation; }
    const std::optional<QList<Camera>>& cameras() const { return m_cameras; }
    const std::optional<Capabilities>& capabilities() const { return m_capabilities; }
    bool canSwitchCamera() const;
    CameraState cameraState() const { return { m_cameraOrientation, canSwitchCamera() }; }
    int torchBrightnessValue() const { return m_torchBrightness; }
    bool torchAvailable() const { return m_torchAvailable; }
    MotionState motionState() const { return m_motionState; }
    MotionDetectionSettings motionDetectionSettings() const { return m_motionDetectionSettings; }
    VideoQuality videoQuality() const { return m_videoQuality; }
    int audioThreshold() const { return m_audioThreshold; }
    const QList<int>& audioLevelHistory() const { return m_audioLevelHistory; }
    const std::optional<QString>& vpn() const { return m_vpn; }
    Notifications currentNotificationsSettings() const { return m_notificationsSettings; }
    bool notificationVideoRecorded() const { return m_notificationVideoRecorded; }
    bool isPowerSaveModeEnabled() const { return m_isPowerSaveModeEnabled; }
    bool isLowDataModeEnabled() const { return m_isLowDataModeEnabled; }
    bool supportsSaveMode() const { return m_supportsSaveMode; }
    bool isAudioAnalysisEnabled() const { return m_isAudioAnalysisEnabled; }
    const std::optional<SpeakData>& speak() const { return m_speak; }
    const std::optional<AudioAnalysisData>& audioAnalysis() const { return m_audioAnalysis; }
    const std::optional<VideoPlaybackData>& videoPlayback() const { return m_videoPlayback; }
    const std::optional<LullabyData>& lullaby() const { return m_lullaby; }
    const std::optional<CameraServerData>& cameraServer() const { return m_cameraServer; }
    bool isListening() const { return m_isListening; }
    bool isWatchingVideo() const { return m_isWatchingVideo; }
    bool isTalking() const { return m_isTalking; }
    bool isSendingVideo() const { return m_isSendingVideo; }
    bool pendingListen() const { return m_pendingListen; }
    bool pendingWatchVideo() const { return m_pendingWatchVideo; }
    bool pendingTalk() const { return m_pendingTalk; }
    bool pendingSendVideo() const { return m_pendingSendVideo; }
    VideoRenderer* remoteRenderer() { return &m_remoteRenderer; }
    VideoRenderer* localRenderer() { return &m_localRenderer; }
    // The peer connection to the bound unit, if any.
    PeerConnection* peerConnection() const { return m_peerConnection.get(); }
    // Remote sound buffers and pictures received since the session began, over every connection.
    int remoteAudioBuffers() const { return m_remoteAudioBuffers; }
    int remoteVideoFrames() const { return m_remoteRenderer.frameCount(); }

    // The newest values the audio-level history keeps (one arrives about every second).
    static constexpr int kAudioLevelHistoryLimit = 1000;
    // The unit's audio level (dB, -90 … 50) as the percentage the chart shows.
    static int audioLevelPercentage(int level);

Q_SIGNALS:
    void slaveDeviceIdChanged();
    void connectionStatusChanged();
    void isConnectingChanged();
    void activeStateChanged();
    void batteryStateChanged();
    void connectivityStateChanged();
    void cameraOrientationChanged();
    void camerasChanged();
    void capabilitiesChanged();
    void canSwitchCameraChanged();
    void cameraStateChanged();
    void torchBrightnessChanged();
    void torchAvailableChanged();
    void motionStateChanged();
    void motionDetectionSettingsChanged();
    void videoQualityChanged();
    void audioThresholdChanged();
    void audioLevelHistoryChanged();
    void vpnChanged();
    void notificationsSettingsChanged();
    void notificationVideoRecordedChanged();
    void isPowerSaveModeEnabledChanged();
    void isLowDataModeEnabledChanged();
    void supportsSaveModeChanged();
    void isAudioAnalysisEnabledChanged();
    void speakChanged();
    void audioAnalysisChanged();
    void videoPlaybackChanged();
    void lullabyChanged();
    void cameraServerChanged();
    void isListeningChanged();
    void isWatchingVideoChanged();
    void isTalkingChanged();
    void isSendingVideoChanged();
    void pendingChanged();
    // One per buffer of the unit's sound that reached the speaker, with its peak (0..1).
    void remoteAudioBuffer(double peak);
    void remoteVideoFrame();
    // The bound unit showed it is there: a status, a ping or pong, or its peer connection's ICE
    // reaching connected or completed.
    void unitHeard();
    // The bound unit said bye (info or rtc); the media with it is stopped right after.
    void unitLeft();
    // The peer connection to the bound unit failed or was closed.
    void mediaEnded();
    // A control the broker did not take: the value was put back. `subtype` is its wire name.
    void controlNotSent(const QString& subtype);
    void disposed();

private:
    // Assigns and announces the change, unless the session is closed or the value is the same.
    template <typename T>
    void assign(T& member, T value, void (MasterSubject::*changed)());
    void setConnectionStatus(ConnectionStatus status);
    void setCameraOrientation(CameraOrientation orientation);
    void setSlaveDeviceId(std::optional<QString> deviceId);
    // Whether discovery names this device as the subject's unit now.
    bool isKnownUnit(const QString& deviceId) const;
    void subscribeToSession();
    void onBrokerStateChanged();
    void onPeerConnectionState(PeerConnectionState state);
    void applyStatus(const StatusMessage& message);
    void dropPeerConnection();
    // Publishes the control; false when the broker did not take it (or there is no messenger yet).
    bool sendControl(ControlMessageSubtype subtype, const QString& dataText);
    // A remote control whose control was not taken: the old value is put back.
    template <typename T>
    void sendOrRestore(ControlMessageSubtype subtype, const QString& dataText, T& member, T previous,
        void (MasterSubject::*changed)());
    void sendSaveMode(bool powerSave, bool lowData, bool lowResolution, std::function<void()> restore);
    void sendMotionDetectionSettings(const MotionDetectionSettings& previous);
    // A media switch: `flag` and `pending` take `enable`; the control goes out when connected and,
    // when it is not taken, both are put back.
    bool switchMedia(ControlMessageSubtype subtype, bool enable, bool& flag, bool& pending,
        void (MasterSubject::*changed)());
    void setPending(bool& pending, bool value);
    QString subjectId() const;

    QVariant slaveDeviceIdValue() const;
    QVariant camerasValue() const;
    QVariant capabilitiesValue() const;
    QVariantList audioLevelHistoryValue() const;
    QVariant vpnValue() const;
    QVariant speakValue() const;
    QVariant audioAnalysisValue() const;
    QVariant videoPlaybackValue() const;
    QVariant lullabyValue() const;
    QVariant cameraServerValue() const;

    std::shared_ptr<PreferenceStore> m_preferences;
    MessengerFactory m_makeMessenger;
    std::shared_ptr<Messenger> m_messenger;
    std::optional<MqttSettings> m_settings;
    QString m_ownDeviceId;
    std::shared_ptr<PeerConnection> m_peerConnection;
    // The listeners of the current peer connection: they go with it.
    QList<QMetaObject::Connection> m_peerListeners;
    VideoRenderer m_localRenderer;
    VideoRenderer m_remoteRenderer;
    bool m_disposed = false;

    std::optional<QString> m_slaveDeviceId;
    ConnectionStatus m_connectionStatus = ConnectionStatus::connecting;
    bool m_isConnecting = false;
    ActiveState m_activeState = ActiveState::unknown;
    Battery m_batteryState;
    ConnectivityState m_connectivityState = ConnectivityState::unknown;
    CameraOrientation m_cameraOrientation = CameraOrientation::front;
    std::optional<QList<Camera>> m_cameras;
    std::optional<Capabilities> m_capabilities;
    int m_torchBrightness = 0;
    bool m_torchAvailable = false;
    MotionState m_motionState = MotionState::off;
    MotionDetectionSettings m_motionDetectionSettings;
    VideoQuality m_videoQuality = VideoQuality::hd;
    int m_audioThreshold = 60;
    QList<int> m_audioLevelHistory;
    std::optional<QString> m_vpn;
    Notifications m_notificationsSettings;
    bool m_notificationVideoRecorded = true;
    bool m_isPowerSaveModeEnabled = false;
    bool m_isLowDataModeEnabled = false;
    bool m_supportsSaveMode = false;
    bool m_isAudioAnalysisEnabled = false;
    std::optional<SpeakData> m_speak;
    std::optional<AudioAnalysisData> m_audioAnalysis;
    std::optional<VideoPlaybackData> m_videoPlayback;
    std::optional<LullabyData> m_lullaby;
    std::optional<CameraServerData> m_cameraServer;
    bool m_isListening = false;
    bool m_isWatchingVideo = false;
    bool m_isTalking = false;
    bool m_isSendingVideo = false;
    bool m_pendingListen = true;
    bool m_pendingWatchVideo = false;
    bool m_pendingTalk = false;
    bool m_pendingSendVideo = false;
    int m_remoteAudioBuffers = 0;
};
