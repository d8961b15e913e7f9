#pragma once

#include "backend/model/subject/SaveSubjectInput.h"
#include "core/Result.h"

#include <QCoroTask>

#include <memory>

class NetworkImageCache;
class SubjectsRepository;
class UserRepository;

// Saves the subject form: creates or changes the subject, then uploads a newly picked picture under
// its id. A replaced picture leaves the image cache, so the screens load the new one.
class SaveSubjectUseCase {
public:
    SaveSubjectUseCase(std::shared_ptr<UserRepository> users, std::shared_ptr<SubjectsRepository> subjects,
        std::shared_ptr<NetworkImageCache> images);

    QCoro::Task<Result<void>> execute(SaveSubjectInput input);

private:
    std::shared_ptr<UserRepository> m_users;
    std::shared_ptr<SubjectsRepository> m_subjects;
    std::shared_ptr<NetworkImageCache> m_images;
};
