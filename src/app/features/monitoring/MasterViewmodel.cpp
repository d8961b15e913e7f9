/*
 * Keeps the monitoring screen's list of watched subjects and the one shown full screen, and
 * exposes both to QML as maps. The constructor installs a refusal callback on the discoverer and
 * listens for push messages. A subject-change push reloads the account's subjects and keeps only
 * those already watched, while a group-change push refreshes the user. Every list change goes
 * through setSubjects, which looks the selection up again and emits the notify signals. Subjects
 * dropped by a reload, or not found when added, have their registered SubjectViewmodels stopped
 * and disposed.
 */
#include "features/monitoring/MasterViewmodel.h"

#include "backend/push/NotificationsService.h"
#include "backend/repository/SubjectsRepository.h"
#include "backend/repository/UserRepository.h"
#include "backend/storage/PreferenceKeys.h"
#include "backend/storage/PreferenceStore.h"
#include "core/ServiceRegistry.h"
#include "discovery/DeviceDiscoverer.h"
#include "features/monitoring/SubjectViewmodel.h"
#include "logging/Logger.h"

// Each service is taken from the registry singleton, in the same order as the Services fields it
// initialises.
MasterViewmodel::Services MasterViewmodel::Services::fromRegistry()
{
    auto& registry = ServiceRegistry::instance();
    return { registry.getShared<PreferenceStore>(), registry.getShared<UserRepository>(),
        registry.getShared<SubjectsRepository>(), registry.getShared<DeviceDiscoverer>(),
        registry.getShared<NotificationsService>() };
}

MasterViewmodel::MasterViewmodel(QList<ApiSubject> subjects, Services services, QObject* parent)
    : BaseViewModel(parent)
    , m_services(std::move(services))
    , m_subjects(std::move(subjects))
{
    // Refusals and push messages do not depend on a stored session: only the pictures' headers do.
    m_services.discoverer->setRejectionCallback([this](MonitoringRejectionReason reason) { onMonitoringRejected(reason); });
    m_rejectionInstalled = true;
    listen(m_services.notifications.get(), &NotificationsService::fcmMessage, this,
        [this](const FcmMessage& message) { onFcmMessage(message); });
}

MasterViewmodel::~MasterViewmodel()
{
    // The flag is false if onDispose already cleared the callback, so it is cleared once and the
    // discoverer no longer holds a lambda capturing this object.
    if (m_rejectionInstalled)
        m_services.discoverer->setRejectionCallback({});
}

QCoro::Task<QMap<QString, QString>> MasterViewmodel::headers()
{
    const std::optional<QString> token = co_await m_services.preferences->getString(PreferenceKeys::accessToken);
    // With no stored token the map is empty and the pictures are requested without an
    // Authorization header; a token "abc" gives "Bearer abc".
    if (!token)
        co_return {};
    co_return QMap<QString, QString> { { QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *token } };
}

void MasterViewmodel::onFcmMessage(const FcmMessage& message)
{
    // Pushes that arrive after disposal are ignored; message kinds other than these two do
    // nothing.
    if (isDisposed())
        return;
    if (message.kind == FcmMessage::Kind::SubjectChanged)
        run([this]() -> QCoro::Task<void> { co_await reloadSubjects(); });
    else if (message.kind == FcmMessage::Kind::GroupChanged)
        QCoro::connect(m_services.users->getUser(true), this, [](const Result<UserResponse>&) {});
}

void MasterViewmodel::setSubjects(QList<ApiSubject> subjects)
{
    // An equal list is a no-op, so no signal fires, for example when removeSubject matched
    // nothing.
    if (isDisposed() || subjects == m_subjects)
        return;
    m_subjects = std::move(subjects);
    Q_EMIT subjectsChanged();
    // The selection is a copy, so it is looked up again by uuid: a renamed record replaces the
    // stale copy, and a vanished one clears the selection.
    if (m_selected) {
        // A selected subject that left, or was renamed, follows the list.
        const auto found = std::find_if(m_subjects.cbegin(), m_subjects.cend(),
            [&](const ApiSubject& subject) { return subject.uuid == m_selected->uuid; });
        m_selected = found == m_subjects.cend() ? std::nullopt : std::optional(*found);
        Q_EMIT selectedSubjectChanged();
    }
    // The screen state depends on both the list and the selection, so it is re-announced on every
    // real change.
    Q_EMIT screenStateChanged();
}

void MasterViewmodel::selectSubject(std::optional<ApiSubject> subject)
{
    if (isDisposed() || subject == m_selected)
        return;
    m_selected = std::move(subject);
    Q_EMIT selectedSubjectChanged();
    Q_EMIT screenStateChanged();
}

void MasterViewmodel::selectSubjectAt(int index)
{
    // An index outside the list is ignored without a log line.
    if (index >= 0 && index < m_subjects.size())
        selectSubject(m_subjects.at(index));
}

bool MasterViewmodel::selectSubjectWithId(const QString& subjectId)
{
    // The first subject with a matching uuid is selected.
    for (const ApiSubject& subject : std::as_const(m_subjects)) {
        if (subject.uuid == subjectId) {
            selectSubject(subject);
            return true;
        }
    }
    Logger::warning(LogType::flow, QStringLiteral("selectSubjectWithId: subject not monitored: ") + subjectId);
    return false;
}

void MasterViewmodel::removeSubject(const QString& subjectId)
{
    // All entries with this uuid are dropped; its SubjectViewmodel is not stopped here.
    QList<ApiSubject> remaining = m_subjects;
    remaining.removeIf([&](const ApiSubject& subject) { return subject.uuid == subjectId; });
    setSubjects(std::move(remaining));
}

void MasterViewmodel::onMonitoringRejected(MonitoringRejectionReason reason)
{
    if (!isDisposed())
        Q_EMIT rejectedMonitoring(wireName(reason));
}

QCoro::Task<void> MasterViewmodel::reloadSubjects()
{
    // A missing group id is published to the UI, but a failed fetch is only logged; in both cases
    // the list stays as it was.
    const Result<QString> group = co_await m_services.users->getGroupId();
    if (!group.isSuccess()) {
        Logger::error(LogType::flow, QStringLiteral("_reloadSubjects failed: ") + group.exceptionText());
        publishError(group.exception());
        co_return;
    }
    const Result<QList<ApiSubject>> fetched = co_await m_services.subjects->getSubjects(*group.value(), true);
    if (!fetched.isSuccess()) {
        Logger::error(LogType::flow, QStringLiteral("_reloadSubjects failed: ") + fetched.exceptionText());
        co_return;
    }
    // watched starts as the current uuids, and each fetched uuid found there is removed from it.
    // Whatever is left has gone from the account: watched [A,B] and fetched [B,C] keep [B] and
    // release A.
    QStringList watched;
    for (const ApiSubject& subject : std::as_const(m_subjects))
        watched.append(subject.uuid);
    QList<ApiSubject> kept;
    for (const ApiSubject& subject : *fetched.value()) {
        if (watched.removeAll(subject.uuid) > 0)
            kept.append(subject);
    }
    setSubjects(std::move(kept));
    releaseSubjects(watched, QStringLiteral("deleted from the account"));
}

void MasterViewmodel::addSubjects(const QStringList& subjectIds)
{
    // subjectIds is captured by value because the coroutine runs after this call returns.
    run([this, subjectIds]() -> QCoro::Task<void> { co_await appendSubjects(subjectIds); });
}

QCoro::Task<void> MasterViewmodel::appendSubjects(QStringList subjectIds)
{
    const Result<QString> group = co_await m_services.users->getGroupId();
    if (!group.isSuccess()) {
        Logger::error(LogType::flow, QStringLiteral("addSubjects failed: ") + group.exceptionText());
        publishError(group.exception());
        // The caller registered a view model for each id first, so a failed add releases them all.
        releaseSubjects(subjectIds, QStringLiteral("could not be added"));
        co_return;
    }
    const Result<QList<ApiSubject>> fetched = co_await m_services.subjects->getSubjects(*group.value(), false);
    if (!fetched.isSuccess()) {
        Logger::error(LogType::flow, QStringLiteral("Unable to add subjects due to: ") + fetched.exceptionText());
        publishError(fetched.exception());
        releaseSubjects(subjectIds, QStringLiteral("could not be added"));
        co_return;
    }
    QStringList missing;
    for (const QString& id : std::as_const(subjectIds)) {
        const auto found = std::find_if(fetched.value()->cbegin(), fetched.value()->cend(),
            [&](const ApiSubject& subject) { return subject.uuid == id; });
        if (found == fetched.value()->cend()) {
            missing.append(id);
            continue;
        }
        // Each found subject is appended and published on its own, so the signals fire once per
        // subject.
        QList<ApiSubject> grown = m_subjects;
        grown.append(*found);
        setSubjects(std::move(grown));
    }
    // Only the ids the account does not have are released.
    releaseSubjects(missing, QStringLiteral("is not in the account"));
}

void MasterViewmodel::releaseSubjects(const QStringList& subjectIds, const QString& why)
{
    for (const QString& id : subjectIds) {
        SubjectViewmodel* subject = SubjectViewmodel::registered(id);
        // Ids with no registered view model are skipped.
        if (!subject)
            continue;
        // Otherwise its session, peer connection and the unit's stream would run on unseen all night.
        Logger::warning(LogType::flow, QStringLiteral("Monitoring of subject ") + id + QStringLiteral(" ended: ") + why);
        // Monitoring is stopped before the view model is disposed.
        subject->stopMonitoring();
        subject->dispose();
    }
}

void MasterViewmodel::onDispose()
{
    if (m_rejectionInstalled) {
        m_services.discoverer->setRejectionCallback({});
        m_rejectionInstalled = false;
    }
}

QVariantList MasterViewmodel::subjectsValue() const
{
    QVariantList list;
    // Maps are built in list order, which is the order the subjects were added.
    for (const ApiSubject& subject : m_subjects)
        list.append(ScreenState::subjectMap(subject));
    return list;
}

QVariant MasterViewmodel::selectedSubjectValue() const
{
    // With no selection, QML receives an invalid QVariant.
    return m_selected ? QVariant(ScreenState::subjectMap(*m_selected)) : QVariant();
}
