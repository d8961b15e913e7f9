/*
 * Lists the account's children and tracks which of them the user picks, taking every service from
 * the registry. start loads the list once, then replays the initial picks through select, and
 * subscribes to discovery updates and pushed subject changes; both reload through loadSubjects and
 * fetchSubjects. Picking a child that no discovered unit watches first lists the group's devices
 * and emits selectDevice with the online ones, then picks the child anyway. Deleting reloads the
 * list, checks canDelete against the fresh entries, deletes, and reloads again. m_selecting allows
 * one selection per child in flight, and m_deleting allows one deletion at a time.
 */
#include "features/subjects/SubjectsViewModel.h"

#include "backend/push/NotificationsService.h"
#include "backend/repository/DeviceRepository.h"
#include "backend/repository/SubjectsRepository.h"
#include "backend/repository/UserRepository.h"
#include "core/ServiceRegistry.h"
#include "discovery/DeviceDiscoverer.h"
#include "discovery/usecase/GetSubjectsWithStateUseCase.h"
#include "logging/Logger.h"

#include <QJsonDocument>

#include <algorithm>

SubjectsViewModel::Services SubjectsViewModel::Services::fromRegistry()
{
    // The braces fill the Services fields by position, so the order here must match the order the
    // fields are declared in.
    auto& registry = ServiceRegistry::instance();
    return { registry.getShared<UserRepository>(), registry.getShared<GetSubjectsWithStateUseCase>(),
        registry.getShared<DeviceRepository>(), registry.getShared<DeviceDiscoverer>(),
        registry.getShared<NotificationsService>(), registry.getShared<SubjectsRepository>() };
}

SubjectsViewModel::SubjectsViewModel(QObject* parent)
    : SubjectsViewModel(Services::fromRegistry(), parent)
{ }

SubjectsViewModel::SubjectsViewModel(Services services, QObject* parent)
    : BaseViewModel(parent)
    , m_services(std::move(services))
{ }

void SubjectsViewModel::start(const QStringList& initialSelectedIds)
{
    // A second start would replay the initial picks and subscribe to discovery and pushes a second
    // time.
    if (m_started || isDisposed())
        return;
    m_started = true;
    m_initialSelectedIds = initialSelectedIds;
    // The picks replay only after the first load, and with initial set, so no device list is
    // fetched for them; they are made even when that load failed.
    run([this]() -> QCoro::Task<void> {
        co_await fetchSubjects(false, false, true);
        for (const QString& id : std::as_const(m_initialSelectedIds))
            co_await select(id, true);
    });
    listen(
        m_services.discoverer.get(), &DeviceDiscoverer::updates, this, [this]() { loadSubjects(true, false, false); });
    listen(m_services.notifications.get(), &NotificationsService::fcmMessage, this,
        [this](const FcmMessage& message) { onFcmMessage(message); });
}

void SubjectsViewModel::onFcmMessage(const FcmMessage& message)
{
    // Only subject-change pushes reload; every other kind of message is ignored.
    if (message.kind == FcmMessage::Kind::SubjectChanged)
        loadSubjects(true);
}

void SubjectsViewModel::loadSubjects(bool refresh, bool forceImageRefresh, bool showLoader)
{
    if (isDisposed())
        return;
    // The overlay is the operation's own: set inside, so a quiet reload never shows it.
    runWithoutLoading([this, refresh, forceImageRefresh, showLoader]() -> QCoro::Task<void> {
        co_await fetchSubjects(refresh, forceImageRefresh, showLoader);
    });
}

QCoro::Task<bool> SubjectsViewModel::fetchSubjects(bool refresh, bool forceImageRefresh, bool showLoader)
{
    // The group id's value is not used here, but without it the list is not fetched and the loader
    // is never shown.
    const Result<QString> group = co_await m_services.users->getGroupId();
    if (!group.isSuccess()) {
        Logger::error(LogType::flow, QStringLiteral("Unable to load subjects: ") + group.exceptionText());
        publishError(group.exception());
        co_return false;
    }
    // The loader is set after the group check, so the early return above leaves nothing switched
    // on; it is cleared below on both outcomes of the fetch.
    if (showLoader)
        setLoading(true);
    // An empty list first makes every picture load again.
    if (forceImageRefresh)
        setSubjects({});
    const Result<QList<SubjectWithState>> subjects = co_await m_services.subjectsWithState->execute(refresh);
    if (subjects.isSuccess()) {
        setSubjects(*subjects.value());
    } else {
        Logger::error(LogType::flow, QStringLiteral("Unable to load subjects: ") + subjects.exceptionText());
        publishError(subjects.exception());
    }
    if (showLoader)
        setLoading(false);
    // False on a failed list fetch as well; removeSubject relies on this to stop before deleting.
    co_return subjects.isSuccess();
}

void SubjectsViewModel::changeSelection(const QString& subjectId)
{
    // A second tap while the devices are being listed would ask for a unit twice.
    if (isDisposed() || m_selecting.contains(subjectId))
        return;
    // The id is marked before the coroutine starts and removed once select ends, whichever way it
    // returned.
    m_selecting.append(subjectId);
    runWithoutLoading([this, subjectId]() -> QCoro::Task<void> {
        co_await select(subjectId, false);
        m_selecting.removeAll(subjectId);
    });
}

QCoro::Task<void> SubjectsViewModel::select(QString subjectId, bool initial)
{
    // A tap on a picked child unpicks it, except for a child picked from the start, which stays
    // picked. A duplicate id in the start list also lands here and is left as it is.
    if (m_selectedIds.contains(subjectId)) {
        if (!m_initialSelectedIds.contains(subjectId)) {
            m_selectedIds.removeAll(subjectId);
            Q_EMIT selectedIdsChanged();
        }
        co_return;
    }
    // The device list is fetched only on a user's tap, and only when the discoverer knows no unit
    // watching the child. A child missing from the loaded list is picked without it.
    if (!initial && !m_services.discoverer->getSlaveDevice(subjectId)) {
        const auto found = std::find_if(m_subjects.cbegin(), m_subjects.cend(),
            [&](const SubjectWithState& subject) { return subject.id == subjectId; });
        if (found != m_subjects.cend()) {
            const Result<QString> group = co_await m_services.users->getGroupId();
            if (!group.isSuccess()) {
                Logger::error(LogType::flow, QStringLiteral("Unable to load devices: ") + group.exceptionText());
                publishError(group.exception());
                co_return;
            }
            const auto devices = co_await m_services.devices->getDevices(*group.value(), false);
            if (devices.isSuccess()) {
                QVariantList online;
                // Only devices the discoverer currently sees count as online. For example, three
                // group devices of which one is discovered give a single {uuid, name} entry.
                for (const DeviceResponse& device : *devices.value()) {
                    if (m_services.discoverer->getDevice(device.uuid))
                        online.append(QVariantMap {
                            { QStringLiteral("uuid"), device.uuid }, { QStringLiteral("name"), device.name } });
                }
                // Nothing is emitted when no device is online or the model was disposed while
                // waiting; the child is still picked below.
                if (!online.isEmpty() && !isDisposed())
                    Q_EMIT selectDevice(QJsonDocument::fromJson(found->toJson()).toVariant().toMap(), online);
            } else {
                Logger::error(LogType::flow, QStringLiteral("Unable to load devices: ") + devices.exceptionText());
                publishError(devices.exception());
            }
        }
    }
    // Reached on every path except a failed group lookup, so a failed device listing still picks
    // the child.
    addSelection(subjectId);
}

void SubjectsViewModel::addSelection(const QString& subjectId)
{
    // A second tap may have picked it while the devices were being listed.
    if (isDisposed() || m_selectedIds.contains(subjectId))
        return;
    m_selectedIds.append(subjectId);
    Q_EMIT selectedIdsChanged();
}

QStringList SubjectsViewModel::newlySelectedIds() const
{
    // Keeps the order in which the children were picked.
    QStringList ids;
    for (const QString& id : m_selectedIds) {
        if (!m_initialSelectedIds.contains(id))
            ids.append(id);
    }
    return ids;
}

void SubjectsViewModel::callToMonitor(const QString& subjectId, const QString& deviceId)
{
    m_services.discoverer->callToMonitor(subjectId, deviceId);
}

bool SubjectsViewModel::canDelete(const QString& subjectId) const
{
    // Children picked from the start are never deletable, whatever the server reports; an id
    // missing from the list also gives false.
    if (m_initialSelectedIds.contains(subjectId))
        return false;
    return std::any_of(m_subjects.cbegin(), m_subjects.cend(),
        [&](const SubjectWithState& subject) { return subject.id == subjectId && subject.canBeDeleted; });
}

void SubjectsViewModel::deleteSubject(const QString& subjectId)
{
    if (isDisposed() || m_deleting)
        return;
    // Cleared only when removeSubject finishes, on every path; a call made meanwhile is dropped,
    // not queued.
    m_deleting = true;
    run([this, subjectId]() -> QCoro::Task<void> {
        co_await removeSubject(subjectId);
        m_deleting = false;
    });
}

QCoro::Task<void> SubjectsViewModel::removeSubject(QString subjectId)
{
    // The list on the page may be old: a unit may watch the child now, or it became the last one.
    if (!co_await fetchSubjects(true, false, false))
        co_return;
    // The refusal is only logged, not published, so the page gets no error for it.
    if (!canDelete(subjectId)) {
        Logger::error(LogType::flow,
            QStringLiteral("Unable to delete subject: ") + subjectId + QStringLiteral(" may not be deleted now"));
        co_return;
    }
    const Result<void> deleted = co_await m_services.subjects->deleteSubject(subjectId);
    if (!deleted.isSuccess()) {
        Logger::error(LogType::flow, QStringLiteral("Unable to delete subject: ") + deleted.exceptionText());
        // A network failure is already a NoInternetException from the pipeline.
        publishError(deleted.exception());
        co_return;
    }
    // This second reload shows the list without the deleted child; its result is not checked.
    co_await fetchSubjects(true, false, false);
}

void SubjectsViewModel::setSubjects(QList<SubjectWithState> subjects)
{
    if (isDisposed())
        return;
    // Replaces the whole list; subjectsValue rebuilds every map on each read.
    m_subjects = std::move(subjects);
    Q_EMIT subjectsChanged();
}

QVariantList SubjectsViewModel::subjectsValue() const
{
    // Each record goes through its JSON form, so QML gets plain maps with the record's keys.
    QVariantList list;
    for (const SubjectWithState& subject : m_subjects)
        list.append(QJsonDocument::fromJson(subject.toJson()).toVariant());
    return list;
}
