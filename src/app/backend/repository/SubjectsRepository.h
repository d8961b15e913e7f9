#pragma once

#include "backend/model/subject/ApiSubject.h"
#include "backend/model/subject/Content.h"
#include "backend/model/subject/SubjectRequest.h"
#include "backend/model/subject/SubjectVideoCount.h"
#include "core/Result.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The account's subjects (the watched children) and their pictures.
class SubjectsRepository {
public:
    virtual ~SubjectsRepository() = default;

    // Sorted by name; a subject without a name is called by the localized word for "baby".
    virtual QCoro::Task<Result<QList<ApiSubject>>> getSubjects(QString groupId, bool forceReload) = 0;
    virtual QCoro::Task<Result<ApiSubject>> getSubjectWithd(QString subjectId) = 0;
    virtual QCoro::Task<Result<ApiSubject>> createSubject(QString groupId, SubjectRequest request) = 0;
    virtual QCoro::Task<Result<ApiSubject>> updateSubject(QString subjectId, SubjectRequest request) = 0;
    virtual QCoro::Task<Result<void>> deleteSubject(QString subjectId) = 0;
    virtual QCoro::Task<Result<void>> addImage(QString subjectId, QString path, std::optional<QByteArray> bytes) = 0;
    virtual QCoro::Task<Result<void>> updateImage(QString subjectId, QString path, std::optional<QByteArray> bytes) = 0;
    // Recorded clips: one count per subject that has clips; one page (20, newest upload first) of a
    // subject's clips, page zero-based; one clip; the deletion of several at once.
    virtual QCoro::Task<Result<QList<SubjectVideoCount>>> getVideoCounts() = 0;
    virtual QCoro::Task<Result<QList<Content>>> getSubjectVideos(QString subjectUuid, int page) = 0;
    virtual QCoro::Task<Result<Content>> getVideo(QString subjectId, QString videoId) = 0;
    virtual QCoro::Task<Result<void>> deleteVideos(QStringList objectUuids) = 0;
    // Drops the subject list held in memory (sign-out).
    virtual void forgetSubjects() = 0;
};
