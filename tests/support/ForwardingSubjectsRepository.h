/*
 * Stands in for a subjects repository by handing every call to the one it wraps. Each coroutine
 * override co_awaits the same call on the held repository with the same arguments and co_returns
 * its result unchanged, and forgetSubjects passes straight through. A subclass can therefore
 * override one call to count, delay or fail it, and still reach the real behaviour by calling this
 * class's version.
 */
#pragma once

#include "backend/repository/SubjectsRepository.h"

#include <memory>

// The station's subjects repository with every call handed on to the real one: a test derives from
// it and overrides only the call it wants to count or fail.
class ForwardingSubjectsRepository : public SubjectsRepository {
public:
    // The wrapped repository is shared, so the test may keep its own handle on it and inspect it
    // after the calls.
    explicit ForwardingSubjectsRepository(std::shared_ptr<SubjectsRepository> real)
        : m_real(std::move(real))
    { }
    // Being a coroutine itself, the wrapper resumes only when the real call finishes, so a
    // subclass can run code before and after it.
    QCoro::Task<Result<QList<ApiSubject>>> getSubjects(QString groupId, bool forceReload) override
    {
        co_return co_await m_real->getSubjects(groupId, forceReload);
    }
    QCoro::Task<Result<ApiSubject>> getSubjectWithd(QString id) override
    {
        co_return co_await m_real->getSubjectWithd(id);
    }
    QCoro::Task<Result<ApiSubject>> createSubject(QString groupId, SubjectRequest request) override
    {
        co_return co_await m_real->createSubject(groupId, request);
    }
    QCoro::Task<Result<ApiSubject>> updateSubject(QString id, SubjectRequest request) override
    {
        co_return co_await m_real->updateSubject(id, request);
    }
    QCoro::Task<Result<void>> deleteSubject(QString id) override { co_return co_await m_real->deleteSubject(id); }
    QCoro::Task<Result<void>> addImage(QString id, QString path, std::optional<QByteArray> bytes) override
    {
        co_return co_await m_real->addImage(id, path, bytes);
    }
    QCoro::Task<Result<void>> updateImage(QString id, QString path, std::optional<QByteArray> bytes) override
    {
        co_return co_await m_real->updateImage(id, path, bytes);
    }
    QCoro::Task<Result<QList<SubjectVideoCount>>> getVideoCounts() override
    {
        co_return co_await m_real->getVideoCounts();
    }
    QCoro::Task<Result<QList<Content>>> getSubjectVideos(QString id, int page) override
    {
        co_return co_await m_real->getSubjectVideos(id, page);
    }
    QCoro::Task<Result<Content>> getVideo(QString id, QString videoId) override
    {
        co_return co_await m_real->getVideo(id, videoId);
    }
    QCoro::Task<Result<void>> deleteVideos(QStringList ids) override { co_return co_await m_real->deleteVideos(ids); }
    void forgetSubjects() override { m_real->forgetSubjects(); }

private:
    std::shared_ptr<SubjectsRepository> m_real;
};
