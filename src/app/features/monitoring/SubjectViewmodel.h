#pragma once

#include "backend/push/MonitoredSubject.h"
#include "core/BaseViewModel.h"
#include "features/monitoring/MasterSubject.h"
#include "features/monitoring/SubjectUiState.h"
#include "features/monitoring/VideoState.h"
#include "features/monitoring/liveness/SubjectLiveness.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class DeviceDiscoverer;
class DeviceRepository;
class LivenessAlarm;
class MqttSettingsRepository;
class PreferenceStore;
class SubjectNotificationsRepository;
class UserRepository;

// One monitored subject: its session (MasterSubject), the unit's capabilities, the monitoring and
// activity counters, and the parent's switches. Every per-subject element of the screen and the
// unit's settings dialogs talk to it; it is registered under the subject id while the subject is
// monitored.
class SubjectViewmodel : public BaseViewModel, public MonitoredSubject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the monitoring screen")
    Q_PROPERTY(QString subjectId READ subjectId CONSTANT)
    Q_PROPERTY(MasterSubject* masterSubject READ masterSubject CONSTANT)
    Q_PROPERTY(int activityTime READ activityTime NOTIFY activityTimeChanged)
    Q_PROPERTY(int monitoringTime READ monitoringTime NOTIFY monitoringTimeChanged)
    Q_PROPERTY(QString monitoringTimeMinutes READ monitoringTimeMinutes NOTIFY monitoringTimeMinutesChanged)
    Q_PROPERTY(VideoState videoState READ videoState NOTIFY videoStateChanged)
    Q_PROPERTY(SubjectUiState subjectUiState READ subjectUiState NOTIFY subjectUiStateChanged)
    // The tile's status text ("Awake", "Connecting", ...) in the screens' language.
    Q_PROPERTY(QString statusText READ statusText NOTIFY subjectUiStateChanged)
    Q_PROPERTY(bool videoOn READ videoOn NOTIFY videoOnChanged)
    Q_PROPERTY(bool talkOn READ talkOn NOTIFY talkOnChanged)
    Q_PROPERTY(bool talkWithVideoOn READ talkWithVideoOn NOTIFY talkWithVideoOnChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY mutedChanged)
    // Whether the child can still be heard, and since when not.
    Q_PROPERTY(SubjectLiveness* liveness READ liveness CONSTANT)
public:
    // Collaborators; each from the service registry unless a test hands its own.
    struct Services {
        std::shared_ptr<UserRepository> users;
        std::shared_ptr<MqttSettingsRepository> mqttSettings;
        std::shared_ptr<DeviceDiscoverer> discoverer;
        std::shared_ptr<DeviceRepository> devices;
        std::shared_ptr<SubjectNotificationsRepository> subjectNotifications;
        std::shared_ptr<PreferenceStore> preferences;
        MasterSubject::MessengerFactory makeMessenger;
        // Sounds when the child can no longer be heard; none in tests that do not listen for it.
        std::shared_ptr<LivenessAlarm> alarm;

        static Services fromRegistry();
    };

    SubjectViewmodel(QString subjectId, Services services, QObject* parent = nullptr);
    ~SubjectViewmodel() override;

    // Registers under the subject id unless one is registered already; true when this one is.
    bool registerInRegistry();
    // The one registered for the subject, if any.
    static SubjectViewmodel* registered(const QString& subjectId);

    const QString& subjectId() const { return m_subjectId; }
    MasterSubject* masterSubject() { return m_masterSubject.get(); }
    int activityTime() const { return m_activityTime; }
    int monitoringTime() const { return m_monitoringTime; }
    QString monitoringTimeMinutes() const { return m_monitoringTimeMinutes; }
    VideoState videoState() const { return { m_videoOn, m_talkOn, m_talkWithVideoOn }; }
    SubjectUiState subjectUiState() const;
    QString statusText() const;
    bool videoOn() const { return m_videoOn; }
    bool talkOn() const { return m_talkOn; }
    bool talkWithVideoOn() const { return m_talkWithVideoOn; }
    bool muted() const { return m_muted; }
    SubjectLiveness* liveness() { return &m_liveness; }

    // What an alert of the camera unit reads and changes (the session's switches and activity).
    Notifications currentNotificationsSettings() const override;
    void updateActiveState(ActiveState state) override;

    // The camera unit discovery knows for the subject now.
    std::optional<QString> deviceIdForSubject(const QString& subjectId) const;

    // The parent's switches. Each flag follows the session's answer: a request the session refused
    // (another station talks with video) or could not send leaves the flag as it was.
    Q_INVOKABLE void switchVideoOn(bool on);
    Q_INVOKABLE void switchTalk(bool on);
    Q_INVOKABLE void switchTalkWithVideoOn(bool on);
    Q_INVOKABLE void switchMute(bool muted);
    Q_INVOKABLE void switchCamera();
    Q_INVOKABLE void switchTorch(bool on);
    Q_INVOKABLE void switchMotionDetection(bool enable);
    // Ends the session's media (the subject leaves monitoring).
    Q_INVOKABLE void stopMonitoring();

Q_SIGNALS:
    void activityTimeChanged();
    void monitoringTimeChanged();
    void monitoringTimeMinutesChanged();
    void videoStateChanged();
    void subjectUiStateChanged();
    void videoOnChanged();
    void talkOnChanged();
    void talkWithVideoOnChanged();
    void mutedChanged();

protected:
    void onDispose() override;

private:
    QCoro::Task<void> start();
    void unregisterFromRegistry();
    void watchLiveness();
    QCoro::Task<void> loadCapabilities(QString groupId, QString deviceId);
    void onActiveState();
    void tickMonitoring();
    void setFlag(bool& flag, bool value, void (SubjectViewmodel::*changed)());

    QString m_subjectId;
    Services m_services;
    std::unique_ptr<MasterSubject> m_masterSubject;
    SubjectLiveness m_liveness;
    std::optional<QString> m_groupId;
    std::optional<QString> m_boundDevice;
    std::optional<ActiveState> m_lastActiveState;
    QElapsedTimer m_monitoringClock;
    QTimer m_monitoringTimer;
    QTimer m_activityTimer;
    int m_activityTime = 0;
    int m_monitoringTime = 0;
    QString m_monitoringTimeMinutes;
    bool m_videoOn = false;
    bool m_talkOn = false;
    bool m_talkWithVideoOn = false;
    bool m_muted = false;
    bool m_registered = false;
};
