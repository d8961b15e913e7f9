/*
 * Builds the subject screens' list from the backend's subjects of the group, asking discovery for
 * each subject's camera unit one subject at a time. A subject is active when a unit currently
 * watches it, and only then carries that unit's name and playback flag. A failed fetch of the
 * group id or the subjects throws out of the block and comes back as a failed Result.
 */
#include "discovery/usecase/GetSubjectsWithStateUseCase.h"

#include "backend/model/subject/CustomAvatarUrl.h"
#include "backend/repository/SubjectsRepository.h"
#include "backend/repository/UserRepository.h"
#include "core/ExecuteSafeAsync.h"
#include "discovery/DeviceDiscoveryRepository.h"

GetSubjectsWithStateUseCase::GetSubjectsWithStateUseCase(std::shared_ptr<UserRepository> users,
    std::shared_ptr<SubjectsRepository> subjects, std::shared_ptr<DeviceDiscoveryRepository> discovery)
    : m_users(std::move(users))
    , m_subjects(std::move(subjects))
    , m_discovery(std::move(discovery))
{ }

QCoro::Task<Result<QList<SubjectWithState>>> GetSubjectsWithStateUseCase::execute(bool forceReload)
{
    auto block = [this, forceReload]() -> QCoro::Task<QList<SubjectWithState>> {
        const QString groupId = (co_await m_users->getGroupId()).valueOrThrow();
        const QList<ApiSubject> subjects = (co_await m_subjects->getSubjects(groupId, forceReload)).valueOrThrow();

        QList<SubjectWithState> list;
        for (const ApiSubject& subject : subjects) {
            const std::optional<DiscoveryDevice> unit = co_await m_discovery->getSlaveDeviceInUse(subject.uuid);
            SubjectWithState entry;
            entry.id = subject.uuid;
            entry.name = subject.name;
            entry.avatarType = subject.avatarType;
            // Only customizable avatars get a URL; the others keep customAvatarUrl at its default.
            if (subject.avatar() == AvatarType::customizable)
                entry.customAvatarUrl = getCustomAvatarUrl(subject.uuid);
            entry.active = unit.has_value();
            if (unit) {
                entry.slaveDeviceName = unit->deviceName;
                entry.isPlaybackActive = unit->isPlaybackActive;
            }
            // A watched subject can never be deleted, and neither can the only one: with a single
            // subject canBeDeleted is false even while it is idle.
            entry.canBeDeleted = !entry.active && subjects.size() > 1;
            list.append(entry);
        }
        co_return list;
    };
    co_return co_await executeSafeAsync<QList<SubjectWithState>>(std::move(block));
}
