/*
 * Runs one monitored subject. The constructor builds the MasterSubject session, and start()
 * fetches the group id and the subject's MQTT settings to set it going. Each time the session
 * names a different camera unit, that unit's capabilities are loaded. Session and switch changes
 * are forwarded as subjectUiStateChanged. The liveness record gets the session's unit and media
 * events and the peer connection's sound stamp, and is handed to the alarm. onDispose undoes all
 * of it: the notification subscription, the timers, the liveness record, the session and the
 * registry entries.
 */
#include "features/monitoring/SubjectViewmodel.h"

#include "backend/repository/DeviceRepository.h"
#include "backend/repository/MqttSettingsRepository.h"
#include "backend/repository/SubjectNotificationsRepository.h"
#include "backend/repository/UserRepository.h"
#include "backend/storage/PreferenceStore.h"
#include "core/ExceptionText.h"
#include "core/ServiceRegistry.h"
#include "core/VersionChecker.h"
#include "discovery/DeviceDiscoverer.h"
#include "features/monitoring/StatusText.h"
#include "features/monitoring/TimeFormatting.h"
#include "features/monitoring/liveness/LivenessAlarm.h"
#include "l10n/AppLocalizations.h"
#include "logging/Logger.h"
#include "media/PeerConnection.h"

#include <QCoroCore>

namespace {

// Parameters, not captures: the call may outlive the view model that starts it.
QCoro::Task<void> leaveSubjectNotifications(std::shared_ptr<SubjectNotificationsRepository> repository, QString subjectId)
{
    co_await repository->unsubscribe(subjectId);
}

} // namespace

SubjectViewmodel::Services SubjectViewmodel::Services::fromRegistry()
{
    auto& registry = ServiceRegistry::instance();
    // The messenger factory stays empty. The alarm comes from getIfRegistered, and every use of
    // m_services.alarm checks it for null.
    return { registry.getShared<UserRepository>(), registry.getShared<MqttSettingsRepository>(),
        registry.getShared<DeviceDiscoverer>(), registry.getShared<DeviceRepository>(),
        registry.getShared<SubjectNotificationsRepository>(), registry.getShared<PreferenceStore>(), {},
        registry.getIfRegistered<LivenessAlarm>() };
}

SubjectViewmodel::SubjectViewmodel(QString subjectId, Services services, QObject* parent)
    : BaseViewModel(parent)
    , m_subjectId(std::move(subjectId))
    , m_services(std::move(services))
    , m_masterSubject(std::make_unique<MasterSubject>(m_services.preferences, m_services.makeMessenger))
    , m_liveness(m_subjectId)
    , m_monitoringTimeMinutes(formatDurationHoursMinutes(0))
{
    // The timers: monitoring time is read from a monotonic clock, so a busy loop never makes it lag;
    // activity time counts its own timer's ticks, started anew (count kept) on each new activity.
    m_monitoringClock.start();
    m_monitoringTimer.setInterval(1000);
    connect(&m_monitoringTimer, &QTimer::timeout, this, &SubjectViewmodel::tickMonitoring);
    m_monitoringTimer.start();
    m_activityTimer.setInterval(1000);
    // Ticks that are already queued can still arrive after disposal, so the count stops growing
    // once disposed.
    connect(&m_activityTimer, &QTimer::timeout, this, [this] {
        if (isDisposed())
            return;
        ++m_activityTime;
        Q_EMIT activityTimeChanged();
    });
    MasterSubject* session = m_masterSubject.get();
    listen(session, &MasterSubject::activeStateChanged, this, [this] { onActiveState(); });
    // m_lastActiveState starts empty, so this first call always starts the activity timer.
    onActiveState();

    // statusText shares subjectUiStateChanged, so any of these three session changes refreshes the
    // tile's text as well.
    for (auto changed : { &MasterSubject::connectionStatusChanged, &MasterSubject::activeStateChanged,
             &MasterSubject::isConnectingChanged }) {
        listen(session, changed, this, [this] { Q_EMIT subjectUiStateChanged(); });
    }
    listen(this, &SubjectViewmodel::videoStateChanged, this, [this] { Q_EMIT subjectUiStateChanged(); });
    listen(session, &MasterSubject::slaveDeviceIdChanged, this, [this] {
        const std::optional<QString>& device = m_masterSubject->slaveDeviceId();
        // A repeat of the same unit id, or the same absence, reloads nothing.
        if (device == m_boundDevice)
            return;
        m_boundDevice = device;
        // Nothing is loaded before start() has set the group id. The ids are captured by value for
        // the coroutine.
        if (device && m_groupId) {
            run([this, groupId = *m_groupId, deviceId = *device]() -> QCoro::Task<void> {
                co_await loadCapabilities(groupId, deviceId);
            });
        }
    });
    // The session asks through this view model, and so through the discoverer, which unit serves a
    // subject.
    session->deviceIdForSubject = [this](const QString& id) { return deviceIdForSubject(id); };
    watchLiveness();

    // start() runs asynchronously, so the constructor returns before any settings arrive.
    run([this]() -> QCoro::Task<void> { co_await start(); });
    // Alerts about this child reach this station while it is watched; the answer does not matter.
    QCoro::connect(m_services.subjectNotifications->subscribe(m_subjectId), this, [](const Result<void>&) {});
}

SubjectViewmodel::~SubjectViewmodel()
{
    if (m_services.alarm)
        m_services.alarm->untrack(&m_liveness);
    // A disposed view model has already unregistered and cleared the flag, so it is not
    // unregistered twice.
    if (m_registered)
        unregisterFromRegistry();
}

bool SubjectViewmodel::registerInRegistry()
{
    // The registry only points at the view model; the screen disposes it. The notifications
    // service finds it as the monitored subject under the same name.
    auto& registry = ServiceRegistry::instance();
    // The no-op deleters keep the registry's shared pointers from deleting the view model. The
    // MonitoredSubject entry is added only when the first registration succeeds.
    m_registered = registry.registerSingletonSafe(
        std::shared_ptr<SubjectViewmodel>(this, [](SubjectViewmodel*) {}), m_subjectId);
    if (m_registered)
        registry.registerSingletonSafe(std::shared_ptr<MonitoredSubject>(this, [](MonitoredSubject*) {}), m_subjectId);
    return m_registered;
}

void SubjectViewmodel::unregisterFromRegistry()
{
    auto& registry = ServiceRegistry::instance();
    registry.unregisterInstance<SubjectViewmodel>(this);
    registry.unregisterInstance<MonitoredSubject>(this);
}

Notifications SubjectViewmodel::currentNotificationsSettings() const
{
    // After disposal an alert reads default settings.
    return m_masterSubject ? m_masterSubject->currentNotificationsSettings() : Notifications {};
}

void SubjectViewmodel::updateActiveState(ActiveState state)
{
    // Activity reported after disposal is dropped.
    if (m_masterSubject && !isDisposed())
        m_masterSubject->updateActiveState(state);
}

SubjectViewmodel* SubjectViewmodel::registered(const QString& subjectId)
{
    // Returns null when nothing is registered under the id.
    return ServiceRegistry::instance().getIfRegistered<SubjectViewmodel>(subjectId).get();
}

void SubjectViewmodel::watchLiveness()
{
    MasterSubject* session = m_masterSubject.get();
    // The sound is read from the peer connection's stamp at each evaluation: no event per packet.
    m_liveness.soundStamp = [session]() -> std::optional<qint64> {
        const PeerConnection* connection = session->peerConnection();
        return connection ? connection->lastRemoteSoundAt() : std::nullopt;
    };
    // Each event is stamped with the liveness record's own clock, so all its times share one base.
    listen(session, &MasterSubject::unitHeard, this, [this] { m_liveness.noteUnit(m_liveness.now()); });
    listen(session, &MasterSubject::unitLeft, this, [this] { m_liveness.noteLeft(m_liveness.now()); });
    listen(session, &MasterSubject::mediaEnded, this, [this] { m_liveness.noteMediaEnded(m_liveness.now()); });
    if (m_services.alarm)
        m_services.alarm->track(&m_liveness);
}

QCoro::Task<void> SubjectViewmodel::start()
{
    const Result<QString> group = co_await m_services.users->getGroupId();
    // On failure monitoring never starts; the failure is only logged.
    if (!group.isSuccess()) {
        Logger::error(LogType::flow, QStringLiteral("Unable to start monitoring: ") + group.exceptionText());
        co_return;
    }
    MqttSettings settings;
    // These settings come back as an exception on failure, not as a Result, hence the catch.
    try {
        settings = co_await m_services.mqttSettings->getSubjectMqttSettings(*group.value(), m_subjectId, DeviceRole::master);
    } catch (...) {
        Logger::error(LogType::flow, QStringLiteral("Unable to start monitoring: ") + exceptionText(std::current_exception()));
        co_return;
    }
    // If the view model was disposed during the awaits, the session is left untouched.
    if (isDisposed())
        co_return;
    // The group id is set only once the settings are in hand, so capabilities wait for a started
    // session.
    m_groupId = *group.value();
    m_masterSubject->setSettings(settings);
}

QCoro::Task<void> SubjectViewmodel::loadCapabilities(QString groupId, QString deviceId)
{
    std::optional<DeviceResponse> device;
    // A unit paired after the list was loaded is not in the cached list: ask once more, fresh.
    for (const bool fresh : { false, true }) {
        const Result<QList<DeviceResponse>> devices = co_await m_services.devices->getDevices(groupId, fresh);
        if (!devices.isSuccess())
            co_return;
        for (const DeviceResponse& each : *devices.value()) {
            if (each.uuid == deviceId) {
                device = each;
                break;
            }
        }
        if (device)
            break;
    }
    // The view model may have been disposed while the list was awaited.
    if (!device || isDisposed())
        co_return;
    Capabilities capabilities;
    try {
        // An unreadable capabilities record is logged, and the session keeps whatever capabilities
        // it had.
        capabilities = device->capabilitiesObject();
    } catch (const std::exception& error) {
        Logger::warning(LogType::subject,
            QStringLiteral("Unreadable capabilities of ") + deviceId + QStringLiteral(": ") + QString::fromUtf8(error.what()));
        co_return;
    }
    m_masterSubject->updateCapabilities(capabilities);
    const std::optional<DiscoveryDevice> known = m_services.discoverer->getDevice(deviceId);
    // Save mode needs a discovered unit with a known core version that isAtLeastVersion accepts;
    // anything else gives false.
    m_masterSubject->updateSupportsSaveMode(known && known->coreVersion && isAtLeastVersion(*known->coreVersion));
    m_masterSubject->setCameras(capabilities.cameras);
}

std::optional<QString> SubjectViewmodel::deviceIdForSubject(const QString& subjectId) const
{
    const std::optional<DiscoveryDevice> unit = m_services.discoverer->getSlaveDevice(subjectId);
    return unit ? std::optional(unit->deviceId) : std::nullopt;
}

void SubjectViewmodel::onActiveState()
{
    const ActiveState state = m_masterSubject->activeState();
    // A repeated emission of the same state neither restarts nor resets the timer.
    if (m_lastActiveState == state)
        return;
    m_lastActiveState = state;
    m_activityTimer.start();
}

void SubjectViewmodel::tickMonitoring()
{
    if (isDisposed())
        return;
    // For example, 61 500 ms gives 61. The minutes text changes less often: at 3 600 s it goes
    // from "00:59" to "01:00", and its signal fires only then.
    const int seconds = int(m_monitoringClock.elapsed() / 1000);
    if (seconds == m_monitoringTime)
        return;
    m_monitoringTime = seconds;
    Q_EMIT monitoringTimeChanged();
    const QString minutes = formatDurationHoursMinutes(seconds);
    if (minutes != m_monitoringTimeMinutes) {
        m_monitoringTimeMinutes = minutes;
        Q_EMIT monitoringTimeMinutesChanged();
    }
}

SubjectUiState SubjectViewmodel::subjectUiState() const
{
    return { m_masterSubject->connectionStatus(), m_masterSubject->activeState(), videoState(),
        m_masterSubject->isConnecting() };
}

QString SubjectViewmodel::statusText() const
{
    // The localizations are looked up from this object at each read, in the screen's current
    // language.
    return getStatusText(*AppLocalizations::of(this), m_masterSubject->connectionStatus(), m_masterSubject->activeState());
}

void SubjectViewmodel::setFlag(bool& flag, bool value, void (SubjectViewmodel::*changed)())
{
    // Each accepted change emits its own signal and videoStateChanged, which in turn emits
    // subjectUiStateChanged.
    if (isDisposed() || flag == value)
        return;
    flag = value;
    Q_EMIT(this->*changed)();
    Q_EMIT videoStateChanged();
}

void SubjectViewmodel::switchVideoOn(bool on)
{
    if (m_masterSubject->startWatchingVideo(on))
        setFlag(m_videoOn, on, &SubjectViewmodel::videoOnChanged);
}

void SubjectViewmodel::switchTalk(bool on)
{
    if (m_masterSubject->startTalking(on))
        setFlag(m_talkOn, on, &SubjectViewmodel::talkOnChanged);
    // Ending talk also ends talk with video, whether or not the session accepted the talk change.
    if (!on && m_talkWithVideoOn)
        switchTalkWithVideoOn(false);
}

void SubjectViewmodel::switchTalkWithVideoOn(bool on)
{
    if (m_masterSubject->startSendingVideo(on))
        setFlag(m_talkWithVideoOn, on, &SubjectViewmodel::talkWithVideoOnChanged);
}

void SubjectViewmodel::switchMute(bool muted)
{
    // The session is asked before the equality check, so repeating the current mute state still
    // asks the session to listen or stop.
    if (isDisposed() || !m_masterSubject->startListening(!muted) || m_muted == muted)
        return;
    m_muted = muted;
    // The liveness record is told about muting as well.
    m_liveness.setMuted(muted);
    Q_EMIT mutedChanged();
}

void SubjectViewmodel::switchCamera()
{
    m_masterSubject->switchCamera();
}

void SubjectViewmodel::switchTorch(bool on)
{
    // The torch is set to full (100) or off (0); there is no level in between.
    m_masterSubject->updateTorch(on ? 100 : 0);
}

void SubjectViewmodel::switchMotionDetection(bool enable)
{
    m_masterSubject->updateMotionDetection(enable);
}

void SubjectViewmodel::stopMonitoring()
{
    m_masterSubject->stopPeerConnection();
}

void SubjectViewmodel::onDispose()
{
    // The unsubscription runs in a free function with copied arguments, and its result is ignored.
    QCoro::connect(leaveSubjectNotifications(m_services.subjectNotifications, m_subjectId), this, [] {});
    m_monitoringTimer.stop();
    m_activityTimer.stop();
    // The subject leaves monitoring and takes its loss along.
    m_liveness.stop();
    if (m_services.alarm)
        m_services.alarm->untrack(&m_liveness);
    // The session is disposed only after liveness has stopped, so its last events find the record
    // already stopped.
    m_masterSubject->dispose();
    // Nobody finds a disposed view model by its subject any more.
    if (m_registered) {
        unregisterFromRegistry();
        // Clearing the flag keeps the destructor from unregistering again.
        m_registered = false;
    }
}
