#pragma once

#include "backend/model/subject/ApiSubject.h"
#include "backend/model/subject/SubjectRequest.h"
#include "core/Result.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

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
    // Drops the subject list held in memory (sign-out).
    virtual void forgetSubjects() = 0;
};
