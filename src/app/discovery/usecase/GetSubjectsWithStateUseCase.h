#pragma once

#include "backend/model/subject/SubjectWithState.h"
#include "core/Result.h"

#include <QCoroTask>
#include <QList>

#include <memory>

class DeviceDiscoveryRepository;
class SubjectsRepository;
class UserRepository;

// The account's subjects for the subject screens: which camera unit watches each one now, and
// which may be deleted.
class GetSubjectsWithStateUseCase {
public:
    GetSubjectsWithStateUseCase(std::shared_ptr<UserRepository> users, std::shared_ptr<SubjectsRepository> subjects,
        std::shared_ptr<DeviceDiscoveryRepository> discovery);

    QCoro::Task<Result<QList<SubjectWithState>>> execute(bool forceReload);

private:
    std::shared_ptr<UserRepository> m_users;
    std::shared_ptr<SubjectsRepository> m_subjects;
    std::shared_ptr<DeviceDiscoveryRepository> m_discovery;
};
