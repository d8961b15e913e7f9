#pragma once

#include "backend/model/subject/SubjectWithState.h"
#include "core/BaseViewModel.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

class DeviceDiscoverer;
class DeviceRepository;
class GetSubjectsWithStateUseCase;
class NotificationsService;
class SubjectsRepository;
class UserRepository;
struct FcmMessage;

// The account's children as the subjects page lists them, and, in selection mode, which of them
// the user picks to monitor. A child no online camera unit watches is still picked; the page is
// then asked to let the user choose a unit for it (selectDevice).
class SubjectsViewModel : public BaseViewModel {
    Q_OBJECT
    QML_ELEMENT
    // Maps with the record's keys ("id", "name", "avatarType", "active", "canBeDeleted",
    // "customAvatarUrl", "slaveDeviceName", ...).
    Q_PROPERTY(QVariantList subjects READ subjectsValue NOTIFY subjectsChanged)
    Q_PROPERTY(QStringList selectedIds READ selectedIds NOTIFY selectedIdsChanged)
    Q_PROPERTY(QStringList initialSelectedIds READ initialSelectedIds NOTIFY selectedIdsChanged)
public:
    struct Services {
        std::shared_ptr<UserRepository> users;
        std::shared_ptr<GetSubjectsWithStateUseCase> subjectsWithState;
        std::shared_ptr<DeviceRepository> devices;
        std::shared_ptr<DeviceDiscoverer> discoverer;
        std::shared_ptr<NotificationsService> notifications;
        std::shared_ptr<SubjectsRepository> subjects;

        static Services fromRegistry();
    };

    explicit SubjectsViewModel(QObject* parent = nullptr);
    SubjectsViewModel(Services services, QObject* parent = nullptr);

    const QList<SubjectWithState>& subjectList() const { return m_subjects; }
    const QStringList& selectedIds() const { return m_selectedIds; }
    const QStringList& initialSelectedIds() const { return m_initialSelectedIds; }

    // The page's start: the list without refresh, then the given ids picked for good. From then on
    // the list follows discovery (quietly) and subject changes pushed by the backend.
    Q_INVOKABLE void start(const QStringList& initialSelectedIds);
    Q_INVOKABLE void loadSubjects(bool refresh, bool forceImageRefresh = false, bool showLoader = true);
    // A tap on a child's mark: unpicks a picked child (not one picked from the start), else picks it.
    Q_INVOKABLE void changeSelection(const QString& subjectId);
    // What "Start monitoring" returns: the picked children that were not picked from the start.
    Q_INVOKABLE QStringList newlySelectedIds() const;
    Q_INVOKABLE void callToMonitor(const QString& subjectId, const QString& deviceId);
    // After the confirmation: the list is loaded fresh first, and the subject is deleted only when
    // the fresh entry still allows it (not the last one, none that a unit watches) and it is not
    // picked from the start. One deletion at a time.
    Q_INVOKABLE void deleteSubject(const QString& subjectId);
    // Whether the page offers deleting the subject.
    Q_INVOKABLE bool canDelete(const QString& subjectId) const;

Q_SIGNALS:
    void subjectsChanged();
    void selectedIdsChanged();
    // Nobody watches the subject (a map as in `subjects`); devices are the online ones, each
    // {uuid, name}. Not replayed to late listeners.
    void selectDevice(const QVariantMap& subject, const QVariantList& devices);

private:
    // False when the list could not be had (the failure is published).
    QCoro::Task<bool> fetchSubjects(bool refresh, bool forceImageRefresh, bool showLoader);
    QCoro::Task<void> select(QString subjectId, bool initial);
    QCoro::Task<void> removeSubject(QString subjectId);
    void addSelection(const QString& subjectId);
    void setSubjects(QList<SubjectWithState> subjects);
    void onFcmMessage(const FcmMessage& message);
    QVariantList subjectsValue() const;

    Services m_services;
    QList<SubjectWithState> m_subjects;
    QStringList m_selectedIds;
    QStringList m_initialSelectedIds;
    QStringList m_selecting;
    bool m_started = false;
    bool m_deleting = false;
};
