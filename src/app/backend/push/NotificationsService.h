#pragma once

#include "backend/model/subject/ApiSubject.h"
#include "backend/push/FcmMessage.h"
#include "l10n/NotificationLocalizations.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantMap>

#include <memory>
#include <optional>

class NotificationsRepository;
class PlatformHelper;
class PreferenceStore;
class PushMessaging;
class SubjectsRepository;
class UserRepository;
struct FirebaseStatus;
struct VideoCreatedData;

// Receives the push messages of the account and tells the screens what changed: `fcmMessage` is
// the stream the home, monitoring and recordings screens reload on. New clips and the alerts of a
// monitored child become desktop notifications; a click on one selects the child in the
// monitoring screen or asks for the clip (`openRecording`). It also keeps the installation's push
// token registered with the backend. One per process, in the registry.
class NotificationsService : public QObject {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<NotificationsRepository> notifications;
        std::shared_ptr<SubjectsRepository> subjects;
        std::shared_ptr<UserRepository> users;
        std::shared_ptr<PreferenceStore> preferences;
        std::shared_ptr<PlatformHelper> platform;
        std::shared_ptr<PushMessaging> push;
    };

    // Screens' tests that only need the event stream give no services.
    explicit NotificationsService(Services services = {}, QObject* parent = nullptr);
    ~NotificationsService() override;

    // Once, when the user interface starts: the notification facility, the account's topics (when
    // someone is signed in), then the push channel's tokens and messages.
    QCoro::Task<void> start();

    // The single entry of every push message, whichever road it came by.
    QCoro::Task<void> handleRemoteMessage(QVariantMap message);

    // A click on one of the station's notifications, with the notification's payload.
    void didReceiveNotificationResponse(const QString& payload);

    // Takes the shown notification away (sign-out, quit): nothing could serve its click any more.
    void withdrawNotification();

    // Hands the event to every listener of fcmMessage.
    void publish(const FcmMessage& message) { Q_EMIT fcmMessage(message); }

Q_SIGNALS:
    void fcmMessage(const FcmMessage& message);
    // A clicked clip notification: the recordings dialog should open on the clip.
    void openRecording(const QString& subjectId, const QString& videoId);
    // A notification was clicked: the window comes to the front.
    void raiseRequested();

private:
    QCoro::Task<void> onToken(QString token);
    QCoro::Task<bool> isSignedIn() const;
    QCoro::Task<void> showVideoUploadedNotification(VideoCreatedData video);
    QCoro::Task<void> showStatusNotification(FirebaseStatus status);
    void show(const QString& title, const QString& body, const QString& payload);
    QCoro::Task<std::optional<ApiSubject>> findSubject(QString subjectId);

    Services m_services;
    std::unique_ptr<NotificationLocalizations> m_localizations;
    // Whether this run has registered its token with the backend yet.
    bool m_tokenRegistered = false;
};
