/*
 * Declares the SubjectsRepository that talks to the backend through an HTTP client, takes
 * authorization headers from the preference store and asks the storage repository for the
 * signed-in user's group when the subject cache is empty. The subject list stays in m_subjects
 * until forgetSubjects or a forced reload replaces it.
 */
#pragma once

#include "backend/repository/SubjectsRepository.h"

#include <memory>

class HttpClient;
class PreferenceStore;
class StorageRepository;

class SubjectsRepositoryImpl : public SubjectsRepository {
public:
    SubjectsRepositoryImpl(std::shared_ptr<HttpClient> client, std::shared_ptr<PreferenceStore> preferences,
        std::shared_ptr<StorageRepository> storage);

    QCoro::Task<Result<QList<ApiSubject>>> getSubjects(QString groupId, bool forceReload) override;
    QCoro::Task<Result<ApiSubject>> getSubjectWithd(QString subjectId) override;
    QCoro::Task<Result<ApiSubject>> createSubject(QString groupId, SubjectRequest request) override;
    QCoro::Task<Result<ApiSubject>> updateSubject(QString subjectId, SubjectRequest request) override;
    QCoro::Task<Result<void>> deleteSubject(QString subjectId) override;
    QCoro::Task<Result<void>> addImage(QString subjectId, QString path, std::optional<QByteArray> bytes) override;
    QCoro::Task<Result<void>> updateImage(QString subjectId, QString path, std::optional<QByteArray> bytes) override;
    QCoro::Task<Result<QList<SubjectVideoCount>>> getVideoCounts() override;
    QCoro::Task<Result<QList<Content>>> getSubjectVideos(QString subjectUuid, int page) override;
    QCoro::Task<Result<Content>> getVideo(QString subjectId, QString videoId) override;
    QCoro::Task<Result<void>> deleteVideos(QStringList objectUuids) override;
    // After the reset, the next getSubjects or getSubjectWithd call fetches from the backend.
    void forgetSubjects() override { m_subjects.reset(); }

    // The list order: names compared without their combining accents (U+0300–U+036F), by code unit.
    // Precomposed letters keep their own code, so "Émile" sorts after "Zoe".
    static void sortByName(QList<ApiSubject>& subjects);

    // The size of one page of clips.
    static constexpr int videosPageSize = 20;

private:
    // Shared by addImage and updateImage, which differ only in name.
    QCoro::Task<Result<void>> uploadImage(QString subjectId, QString path, std::optional<QByteArray> bytes);

    std::shared_ptr<HttpClient> m_client;
    std::shared_ptr<PreferenceStore> m_preferences;
    // Used only by getSubjectWithd, to find the group id when nothing is cached.
    std::shared_ptr<StorageRepository> m_storage;
    // nullopt means never loaded or forgotten; an empty list means loaded with no subjects and
    // still counts as cached.
    std::optional<QList<ApiSubject>> m_subjects;
};
