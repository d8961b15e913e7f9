#pragma once

#include "backend/model/subject/ApiSubject.h"
#include "backend/push/MonitoringSelection.h"
#include "core/BaseViewModel.h"
#include "features/monitoring/ScreenState.h"
#include "messaging/model/MonitoringRejectionReason.h"

#include <QList>
#include <QMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class DeviceDiscoverer;
class NotificationsService;
class PreferenceStore;
class SubjectsRepository;
class UserRepository;
struct FcmMessage;

// The monitoring screen's state: which subjects are watched, which one is full screen, and the
// refusals of camera units asked to start. One per monitoring screen, registered while it shows.
class MasterViewmodel : public BaseViewModel, public MonitoringSelection {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the monitoring screen")
    // Maps of the subjects' records, in the order they were added.
    Q_PROPERTY(QVariantList subjects READ subjectsValue NOTIFY subjectsChanged)
    Q_PROPERTY(QVariant selectedSubject READ selectedSubjectValue NOTIFY selectedSubjectChanged)
    Q_PROPERTY(ScreenState screenState READ screenState NOTIFY screenStateChanged)
    Q_PROPERTY(int subjectCount READ subjectCount NOTIFY subjectsChanged)
public:
    struct Services {
        std::shared_ptr<PreferenceStore> preferences;
        std::shared_ptr<UserRepository> users;
        std::shared_ptr<SubjectsRepository> subjects;
        std::shared_ptr<DeviceDiscoverer> discoverer;
        std::shared_ptr<NotificationsService> notifications;

        static Services fromRegistry();
    };

    MasterViewmodel(QList<ApiSubject> subjects, Services services, QObject* parent = nullptr);
    ~MasterViewmodel() override;

    const QList<ApiSubject>& currentSubjects() const { return m_subjects; }
    int subjectCount() const { return int(m_subjects.size()); }
    const std::optional<ApiSubject>& selectedSubject() const { return m_selected; }
    ScreenState screenState() const { return ScreenState::of(m_subjects, m_selected); }

    // A subject full screen, or none (the grid when several are watched).
    void selectSubject(std::optional<ApiSubject> subject);
    Q_INVOKABLE void selectSubjectAt(int index);
    Q_INVOKABLE void deselectSubject() { selectSubject(std::nullopt); }
    // False, with a log line, for a subject that is not watched; nothing changes then.
    Q_INVOKABLE bool selectSubjectWithId(const QString& subjectId) override;
    // Appends the account's subjects with these ids; the caller made and registered a
    // SubjectViewmodel for each first.
    Q_INVOKABLE void addSubjects(const QStringList& subjectIds);
    Q_INVOKABLE void removeSubject(const QString& subjectId);
    void onMonitoringRejected(MonitoringRejectionReason reason);

    // The avatar pictures' headers with the access token stored now (it is renewed over a night).
    QCoro::Task<QMap<QString, QString>> headers();

Q_SIGNALS:
    void subjectsChanged();
    void selectedSubjectChanged();
    void screenStateChanged();
    // A camera unit refused to start; not replayed to late listeners. The reason's wire name.
    void rejectedMonitoring(const QString& reason);

protected:
    void onDispose() override;

private:
    void setSubjects(QList<ApiSubject> subjects);
    void onFcmMessage(const FcmMessage& message);
    QCoro::Task<void> reloadSubjects();
    QCoro::Task<void> appendSubjects(QStringList subjectIds);
    // The SubjectViewmodels of subjects no longer watched are stopped, disposed and unregistered.
    void releaseSubjects(const QStringList& subjectIds, const QString& why);
    QVariantList subjectsValue() const;
    QVariant selectedSubjectValue() const;

    Services m_services;
    QList<ApiSubject> m_subjects;
    std::optional<ApiSubject> m_selected;
    bool m_rejectionInstalled = false;
};
