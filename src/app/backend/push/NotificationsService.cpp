/*
 * Turns push messages into screen events and desktop notifications. start() wires the
 * notification-click callback, subscribes the signed-in account's group topics and starts the push
 * channel, whose tokens go to onToken and whose messages go to handleRemoteMessage. A message
 * needs a known "messageType" and a signed-in user; then it is published as an FcmMessage or, for
 * clips and status alerts, parsed from its "data" text and shown as one replacing notification. A
 * click decodes the payload to select the monitored child or emit openRecording. Each coroutine
 * holds a QPointer to the service and stops after an await if the service is gone.
 */
#include "backend/push/NotificationsService.h"

#include "backend/model/monitoring/FirebaseStatus.h"
#include "backend/model/monitoring/FirebaseStatusType.h"
#include "backend/push/FcmMessageType.h"
#include "backend/push/MonitoredSubject.h"
#include "backend/push/MonitoringSelection.h"
#include "backend/push/NotificationPayload.h"
#include "backend/push/PushMessaging.h"
#include "backend/push/VideoCreatedData.h"
#include "backend/repository/NotificationsRepository.h"
#include "backend/repository/SubjectsRepository.h"
#include "backend/repository/UserRepository.h"
#include "backend/storage/PreferenceKeys.h"
#include "backend/storage/PreferenceStore.h"
#include "core/ExceptionText.h"
#include "core/ServiceRegistry.h"
#include "core/platform/PlatformHelper.h"
#include "l10n/FormatString.h"
#include "logging/Logger.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <exception>

namespace {

// Every notification of the station has this id: a new one replaces the one shown before.
constexpr int kNotificationId = 0;

QString describe(const QVariantMap& message)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(message)).toJson(QJsonDocument::Compact));
}

// The "data" of a message as the JSON text it must be; nothing when it is not a text.
std::optional<QString> dataText(const QVariantMap& message)
{
    const QVariant data = message.value(QStringLiteral("data"));
    // A "data" that arrived as a JSON object rather than a string is rejected here, not converted.
    if (data.typeId() != QMetaType::QString)
        return std::nullopt;
    return data.toString();
}

QString clipPayload(const QString& subjectId, const QString& videoId)
{
    // The click handler recognises this payload by its "videoId" entry together with "subjectId".
    return NotificationPayload::encode(
        { { QStringLiteral("subjectId"), subjectId }, { QStringLiteral("videoId"), videoId } });
}

QString alertPayload(const QString& subjectId)
{
    // The "masterMonitoring" entry marks an alert; the click handler checks only that the key is
    // present, not its value.
    return NotificationPayload::encode(
        { { QStringLiteral("subjectId"), subjectId }, { QStringLiteral("masterMonitoring"), QStringLiteral("true") } });
}

// A plain function, not a capturing lambda: the channel's handler may be replaced while a message
// is being handled, and the coroutine keeps only its own parameters.
QCoro::Task<void> handleIfAlive(QPointer<NotificationsService> service, QVariantMap message)
{
    // Skips the message when the service is gone, so the channel can keep a handler that outlives
    // the service.
    if (service)
        co_await service->handleRemoteMessage(std::move(message));
}

} // namespace

NotificationsService::NotificationsService(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    // Without a platform helper no localizations are created, and start() and both show paths
    // dereference them, so such an instance can only be used for publish and the signals.
    if (m_services.platform)
        m_localizations = std::make_unique<NotificationLocalizations>(m_services.platform);
}

NotificationsService::~NotificationsService() = default;

QCoro::Task<void> NotificationsService::start()
{
    // Captured in place of this by every callback below, since the platform and the push channel
    // may call back after the service is destroyed.
    QPointer<NotificationsService> self(this);
    m_services.platform->initLocalNotificationsPlugin([self](const QString& payload) {
        if (self)
            self->didReceiveNotificationResponse(payload);
    });
    // The desktop asks no permission; it counts as granted.
    Logger::debug(LogType::firebase,
        QStringLiteral("User granted permission: ")
            + (m_services.platform->isNotificationsPermissionGranted() ? QStringLiteral("authorized")
                                                                       : QStringLiteral("denied")));
    // The topics go first, so the messages that waited at the backend for this installation pass.
    if (co_await isSignedIn()) {
        // A failed group lookup only skips the topics; start goes on to the push channel either
        // way.
        const Result<QString> groupId = co_await m_services.users->getGroupId();
        if (!self)
            co_return;
        if (groupId.isSuccess())
            co_await m_services.users->subscribeToTopics(*groupId.value());
    }
    // Checked again because isSignedIn may suspend even on the signed-out path.
    if (!self)
        co_return;
    // Each token starts onToken as a task tied to the service, so the token callback returns
    // without waiting; the message handler instead returns its task for the caller to await.
    m_services.push->start(
        [self](const QString& token) {
            if (self)
                QCoro::connect(self->onToken(token), self.data(), [] {});
        },
        [self](QVariantMap message) { return handleIfAlive(self, std::move(message)); });
}

QCoro::Task<void> NotificationsService::onToken(QString token)
{
    QPointer<NotificationsService> self(this);
    // The token itself is a credential: it is never logged.
    Logger::debug(LogType::firebase, QStringLiteral("Retrieved fcm token: "));
    const std::optional<QString> stored = co_await m_services.preferences->getString(PreferenceKeys::fcmToken);
    if (!self)
        co_return;
    // A stored token that is non-empty and different means the token was replaced; a missing or
    // empty one, or the same token again, counts as a first token. E.g. stored "a", new "b" is
    // refreshed; stored "b", new "b" is not.
    const bool refreshed = stored && !stored->isEmpty() && *stored != token;
    if (!refreshed)
        co_await m_services.notifications->setFirstToken(token);
    else
        Logger::debug(LogType::firebase, QStringLiteral("onTokenRefresh"));
    const bool signedIn = co_await isSignedIn();
    if (!self)
        co_return;
    // The backend may have lost the registration (an update that failed at sign-in, a backend that
    // forgot the token): once per run and for every new token it is sent again with the topics.
    if (refreshed || (signedIn && !m_tokenRegistered)) {
        const Result<void> updated = co_await m_services.notifications->updateFCMToken(token);
        if (!self)
            co_return;
        // A failure leaves m_tokenRegistered false, so the next token of this run is sent again
        // even if unchanged; an update made while signed out does not set it either, so it is
        // repeated after sign-in.
        if (!updated.isSuccess())
            Logger::error(LogType::firebase, QStringLiteral("Update push token failed: ") + updated.exceptionText());
        else if (signedIn)
            m_tokenRegistered = true;
    }
    // Topics are subscribed at every token while signed in, after the registration step, whether
    // that update succeeded or not.
    if (signedIn) {
        const Result<QString> groupId = co_await m_services.users->getGroupId();
        if (self && groupId.isSuccess())
            co_await m_services.users->subscribeToTopics(*groupId.value());
    }
}

QCoro::Task<bool> NotificationsService::isSignedIn() const
{
    // Signed in means an access token is stored, whatever its value.
    co_return co_await m_services.preferences->containsKey(PreferenceKeys::accessToken);
}

QCoro::Task<void> NotificationsService::handleRemoteMessage(QVariantMap message)
{
    QPointer<NotificationsService> self(this);
    Logger::debug(LogType::firebase, QStringLiteral("messageReceived: ") + describe(message));
    const QVariant rawType = message.value(QStringLiteral("messageType"));
    if (!rawType.isValid()) {
        Logger::warning(LogType::firebase, QStringLiteral("Push message ignored: no \"messageType\""));
        co_return;
    }
    if (rawType.typeId() != QMetaType::QString) {
        Logger::warning(LogType::firebase, QStringLiteral("Push message ignored: \"messageType\" is not a text"));
        co_return;
    }
    // Matching is exact and case-sensitive, so "broadcast_group_change" is ignored as unknown.
    const std::optional<FcmMessageType> type = fcmMessageTypeFromRawValue(rawType.toString());
    if (!type) {
        Logger::warning(
            LogType::firebase, QStringLiteral("Push message ignored: unknown \"messageType\" ") + rawType.toString());
        co_return;
    }
    // A message for an account nobody is signed in to any more is nobody's business.
    if (!co_await isSignedIn()) {
        Logger::debug(LogType::firebase, QStringLiteral("Push message ignored: nobody is signed in"));
        co_return;
    }
    if (!self)
        co_return;

    // Three types become plain events and two are shown; broadcastGroupRegistered,
    // broadcastExploreApp and every other type reach default and are accepted without any effect.
    switch (*type) {
    case FcmMessageType::broadcastSubjectChange:
        publish(FcmMessage::subjectChanged());
        break;
    case FcmMessageType::broadcastGroupChange:
        publish(FcmMessage::groupChanged());
        break;
    case FcmMessageType::broadcastCameraChange:
        publish(FcmMessage::cameraChanged());
        break;
    case FcmMessageType::broadcastVideoUploaded:
    // Both carry their details as a JSON text in "data", read only after the earlier checks have
    // passed.
    case FcmMessageType::broadcastStatusMessage: {
        const std::optional<QString> data = dataText(message);
        if (!data) {
            Logger::warning(LogType::firebase, QStringLiteral("Push message ignored: \"data\" is not a text"));
            co_return;
        }
        try {
            if (*type == FcmMessageType::broadcastVideoUploaded) {
                VideoCreatedData video = VideoCreatedData::fromJson(*data);
                co_await showVideoUploadedNotification(std::move(video));
            } else {
                FirebaseStatus status = FirebaseStatus::fromJson(*data);
                co_await showStatusNotification(std::move(status));
            }
        } catch (const std::exception& error) {
            Logger::warning(LogType::firebase,
                QStringLiteral("Push message ignored: bad \"data\": ") + QString::fromUtf8(error.what()));
        }
        break;
    }
    default:
        break;
    }
}

QCoro::Task<void> NotificationsService::showVideoUploadedNotification(VideoCreatedData video)
{
    QPointer<NotificationsService> self(this);
    // An unknown subject (a failed lookup) drops the clip entirely: no event is published and
    // nothing is shown.
    const std::optional<ApiSubject> subject = co_await findSubject(video.subjectUuid);
    if (!self || !subject)
        co_return;
    const QString body = m_localizations->localizations().notification_title_video_broadcast_uploaded();
    // The event goes out before the switch is read, so screens reload their clip lists even when
    // the notification is switched off.
    publish(FcmMessage::videoUploaded(video.subjectUuid));
    // The parent's switch "Motion detection video uploaded" for this subject (on unless switched off).
    const std::optional<bool> wanted
        = co_await m_services.preferences->getBool(PreferenceKeys::notificationVideoRecorded(video.subjectUuid));
    if (!self)
        co_return;
    // A missing preference counts as on; only an explicit false suppresses the notification.
    if (!wanted.value_or(true)) {
        Logger::debug(LogType::firebase, QStringLiteral("Clip notification switched off for ") + video.subjectUuid);
        co_return;
    }
    // The title is the child's name, the body the localized text; the payload lets a click open
    // this clip.
    show(subject->name, body, clipPayload(video.subjectUuid, video.objectUuid));
}

QCoro::Task<std::optional<ApiSubject>> NotificationsService::findSubject(QString subjectId)
{
    // A failed lookup is logged and reported as nothing, leaving the caller to stop.
    const Result<ApiSubject> subject = co_await m_services.subjects->getSubjectWithd(subjectId);
    if (!subject.isSuccess()) {
        Logger::error(
            LogType::firebase, QStringLiteral("Unable to showVideoUploadedNotification: ") + subject.exceptionText());
        co_return std::nullopt;
    }
    co_return *subject.value();
}

QCoro::Task<void> NotificationsService::showStatusNotification(FirebaseStatus status)
{
    QPointer<NotificationsService> self(this);
    // Alerts count only for a subject the monitoring screen has registered under its id; otherwise
    // the status is dropped before any text is chosen.
    const std::shared_ptr<MonitoredSubject> monitored
        = ServiceRegistry::instance().getIfRegistered<MonitoredSubject>(status.fromSubject);
    if (!monitored) {
        Logger::debug(LogType::firebase, QStringLiteral("Status of a subject not monitored: ") + status.fromSubject);
        co_return;
    }
    const std::optional<FirebaseStatusType> type = firebaseStatusTypeFromValue(status.statusType);
    const AppLocalizations& texts = m_localizations->localizations();
    const Notifications settings = monitored->currentNotificationsSettings();
    QString text;
    bool wanted = false;
    // An unknown status value is treated as deviceSoundsEnabled, which has no case here, so wanted
    // stays false and nothing is shown.
    switch (type.value_or(FirebaseStatusType::deviceSoundsEnabled)) {
    case FirebaseStatusType::noiseLevelExceeded:
        text = texts.notification_title_awake();
        wanted = settings.childAwake;
        break;
    case FirebaseStatusType::noiseLevelDecreased:
        // Falling noise marks the child inactive at once, whether or not the notification is
        // wanted or permitted.
        monitored->updateActiveState(ActiveState::inactive);
        text = texts.history_sleeping_title();
        wanted = settings.childAwake;
        break;
    case FirebaseStatusType::motionDetected:
        text = texts.motion_detection_notification_title();
        wanted = settings.motionDetected;
        break;
    case FirebaseStatusType::lowBatteryLevel:
        text = texts.notification_title_low_battery();
        wanted = settings.batteryLowLevel;
        break;
    case FirebaseStatusType::chargerRequired:
        text = texts.notification_title_unplugged();
        wanted = settings.unpluggedFromBatteryCharging;
        break;
    case FirebaseStatusType::monitoringEndedByChildDevice:
        text = texts.notification_title_disconnected();
        wanted = settings.childDisconnect;
        break;
    // Cry and speech alerts have no switch of their own and are shown whenever the subject is
    // monitored.
    case FirebaseStatusType::babyCryDetected:
        text = texts.notification_title_audio_cry();
        wanted = true;
        break;
    case FirebaseStatusType::speechDetected:
        text = texts.notification_title_audio_speech();
        wanted = true;
        break;
    default:
        break;
    }
    if (wanted) {
        // The name comes from the subjects repository, not from the registered subject; a failed
        // lookup logs and shows nothing.
        const Result<ApiSubject> subject = co_await m_services.subjects->getSubjectWithd(status.fromSubject);
        if (!self)
            co_return;
        if (subject.isSuccess()) {
            const QString& name = subject.value()->name;
            // "%@ is sleeping" names the child itself; the other texts follow the name.
            const QString body = type == FirebaseStatusType::noiseLevelDecreased
                ? formatStringWithOneArgument(text, name)
                : name + QLatin1Char(' ') + text;
            // Title and body both carry the name; the payload marks a click as an alert for this
            // subject.
            show(name, body, alertPayload(status.fromSubject));
        } else {
            Logger::error(
                LogType::firebase, QStringLiteral("Unable to showStatusNotification: ") + subject.exceptionText());
        }
    }
    if (!self)
        co_return;
    // Awake is set only after the notification step, unlike the asleep case above, which updated
    // the state before choosing a text.
    if (type == FirebaseStatusType::noiseLevelExceeded) {
        // Looked up again: the subject may have left the monitoring screen meanwhile.
        if (auto still = ServiceRegistry::instance().getIfRegistered<MonitoredSubject>(status.fromSubject))
            still->updateActiveState(ActiveState::active);
    }
}

void NotificationsService::show(const QString& title, const QString& body, const QString& payload)
{
    // Without permission nothing is shown, but the callers' events and state changes have already
    // taken effect.
    if (!m_services.platform->isNotificationsPermissionGranted())
        return;
    m_services.platform->showLocalNotification(kNotificationId, title, payload, body);
}

void NotificationsService::didReceiveNotificationResponse(const QString& payload)
{
    // An empty payload is ignored entirely, without even raising the window.
    if (payload.isEmpty())
        return;
    Q_EMIT raiseRequested();
    const NotificationPayload::Entries entries = NotificationPayload::decode(payload);
    const std::optional<QString> subjectId = NotificationPayload::value(entries, QStringLiteral("subjectId"));
    // An alert payload wins over clip entries: the method returns here whether or not a selection
    // is registered or accepts the id.
    if (NotificationPayload::value(entries, QStringLiteral("masterMonitoring"))) {
        const auto selection = ServiceRegistry::instance().getIfRegistered<MonitoringSelection>();
        if (selection && subjectId)
            selection->selectSubjectWithId(*subjectId);
        return;
    }
    const std::optional<QString> videoId = NotificationPayload::value(entries, QStringLiteral("videoId"));
    // Both ids must be present; a payload missing either one only raises the window.
    if (subjectId && videoId)
        Q_EMIT openRecording(*subjectId, *videoId);
}

void NotificationsService::withdrawNotification()
{
    // A service built without a platform helper has nothing to cancel.
    if (m_services.platform)
        m_services.platform->cancelLocalNotifications();
}
