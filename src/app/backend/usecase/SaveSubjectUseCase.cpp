/*
 * Saves the subject form in order: read the group id, create or update the subject, then upload a
 * picked picture under the subject id and evict cached images. Any failure rethrows inside the
 * block, and executeSafeAsync returns it as the Result, so later steps are skipped.
 */
#include "backend/usecase/SaveSubjectUseCase.h"

#include "backend/images/NetworkImageCache.h"
#include "backend/model/subject/CustomAvatarUrl.h"
#include "backend/repository/SubjectsRepository.h"
#include "backend/repository/UserRepository.h"
#include "core/ExecuteSafeAsync.h"

SaveSubjectUseCase::SaveSubjectUseCase(std::shared_ptr<UserRepository> users,
    std::shared_ptr<SubjectsRepository> subjects, std::shared_ptr<NetworkImageCache> images)
    : m_users(std::move(users))
    , m_subjects(std::move(subjects))
    , m_images(std::move(images))
{ }

QCoro::Task<Result<void>> SaveSubjectUseCase::execute(SaveSubjectInput input)
{
    auto block = [this, input = std::move(input)]() -> QCoro::Task<void> {
        // The group id is read before anything is sent. If reading it fails, the save ends even
        // for an update, which does not use the id.
        const QString groupId = (co_await m_users->getGroupId()).valueOrThrow();
        SubjectRequest request;
        request.name = input.name;
        request.avatarType = avatarTypeRawValue(input.avatarType);

        QString subjectId;
        if (input.subjectId) {
            subjectId = *input.subjectId;
            (co_await m_subjects->updateSubject(subjectId, request)).rethrowIfFailure();
        } else {
            subjectId = (co_await m_subjects->createSubject(groupId, request)).valueOrThrow().uuid;
            // onCreated receives the new id before the picture is uploaded, so the caller knows
            // the subject exists even if the upload fails.
            if (input.onCreated)
                input.onCreated(subjectId);
        }

        // With no picture picked, nothing is uploaded and no cache entry is evicted.
        if (!input.imagePath)
            co_return;
        // Without avatarUrl the subject has no custom picture yet, so it is added; with one, the
        // existing picture is replaced.
        if (!input.avatarUrl)
            (co_await m_subjects->addImage(subjectId, *input.imagePath, input.imageBytes)).rethrowIfFailure();
        else
            (co_await m_subjects->updateImage(subjectId, *input.imagePath, input.imageBytes)).rethrowIfFailure();
        // Whatever was cached under the subject's address (an earlier picture of a subject that
        // went back to a stock one meanwhile, too) is stale now.
        m_images->evict(getCustomAvatarUrl(subjectId));
        // The picture's previous address may differ from the subject's custom address, so both are
        // evicted.
        if (input.avatarUrl)
            m_images->evict(*input.avatarUrl);
    };
    co_return co_await executeSafeAsync<void>(std::move(block));
}
