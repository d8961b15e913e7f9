/*
 * Talks to the backend about subjects, their pictures and their recorded clips, and keeps the last
 * fetched subject list in memory. Every public method wraps a coroutine lambda in
 * executeSafeAsync; each lambda builds an ApiRequest, adds authorization headers from the
 * preference store and awaits performRequest on the HTTP client. The parsers in the anonymous
 * namespace turn raw JSON into model lists and throw on an unexpected shape, which makes the
 * Result fail. getSubjects fills the cache that getSubjectWithd searches; create, update and
 * delete leave it as it is.
 */
#include "backend/repository/SubjectsRepositoryImpl.h"

#include "backend/http/AuthHeaders.h"
#include "backend/http/Endpoints.h"
#include "backend/http/PerformRequest.h"
#include "backend/model/subject/DeleteSubjectVideosRequest.h"
#include "backend/repository/StorageRepository.h"
#include "core/ExecuteSafeAsync.h"
#include "core/ServiceRegistry.h"

#include <algorithm>
#include <utility>

namespace {

// Drops every UTF-16 code unit in the Combining Diacritical Marks block and keeps the rest,
// precomposed letters and surrogates included; "Zoe" followed by U+0301 becomes "Zoe". The result
// is never longer than the input, so reserving name.size() is enough.
QString withoutCombiningMarks(const QString& name)
{
    QString stripped;
    stripped.reserve(name.size());
    for (const QChar c : name) {
        if (c.unicode() < 0x0300 || c.unicode() > 0x036F)
            stripped.append(c);
    }
    return stripped;
}

// Throws unless the payload is an array; an empty array gives an empty list, and each element goes
// through ApiSubject::fromMap.
QList<ApiSubject> subjectsOf(const nlohmann::ordered_json& data)
{
    if (!data.is_array())
        throw std::runtime_error("ApiSubject list: not a JSON array");
    QList<ApiSubject> subjects;
    for (const auto& item : data)
        subjects.append(ApiSubject::fromMap(item));
    return subjects;
}

// Same shape rule as subjectsOf: a non-array throws, each element goes through
// SubjectVideoCount::fromMap.
QList<SubjectVideoCount> videoCountsOf(const nlohmann::ordered_json& data)
{
    if (!data.is_array())
        throw std::runtime_error("SubjectVideoCount list: not a JSON array");
    QList<SubjectVideoCount> counts;
    for (const auto& item : data)
        counts.append(SubjectVideoCount::fromMap(item));
    return counts;
}

// The clips of one page; a page without its list (the backend leaves it out when empty) has none.
QList<Content> pageClipsOf(const nlohmann::ordered_json& data)
{
    if (!data.is_object())
        throw std::runtime_error("ContentListResponse: not a JSON object");
    // A missing key and an explicit null both mean an empty page; any other non-array value
    // throws.
    const auto list = data.find("s3ContentResponseDtoList");
    if (list == data.end() || list->is_null())
        return {};
    if (!list->is_array())
        throw std::runtime_error("ContentListResponse.s3ContentResponseDtoList: not a JSON array");
    QList<Content> clips;
    for (const auto& item : *list)
        clips.append(Content::fromMap(item));
    return clips;
}

// The single subjectId path parameter shared by update, delete and image upload; getVideo builds
// its own map because it needs a second key.
QMap<QString, QString> subjectPath(const QString& subjectId)
{
    return { { QStringLiteral("subjectId"), subjectId } };
}

} // namespace

SubjectsRepositoryImpl::SubjectsRepositoryImpl(std::shared_ptr<HttpClient> client,
    std::shared_ptr<PreferenceStore> preferences, std::shared_ptr<StorageRepository> storage)
    : m_client(std::move(client))
    , m_preferences(std::move(preferences))
    , m_storage(std::move(storage))
{ }

// stable_sort keeps the backend's order among equal keys, so two subjects that both received the
// substituted name stay as the backend listed them. QString's operator< compares code units, and
// the accent-stripping runs again on each comparison.
void SubjectsRepositoryImpl::sortByName(QList<ApiSubject>& subjects)
{
    std::stable_sort(subjects.begin(), subjects.end(), [](const ApiSubject& a, const ApiSubject& b) {
        return withoutCombiningMarks(a.name) < withoutCombiningMarks(b.name);
    });
}

QCoro::Task<Result<QList<ApiSubject>>> SubjectsRepositoryImpl::getSubjects(QString groupId, bool forceReload)
{
    auto block = [this, groupId = std::move(groupId), forceReload]() -> QCoro::Task<QList<ApiSubject>> {
        // The cache holds one list whatever the groupId, so without forceReload a cached list
        // comes back even for another group, and no request is made.
        if (!forceReload && m_subjects)
            // Through a const view: QCoro's co_return moves from a non-const lvalue, which would empty
            // the cache.
            co_return std::as_const(*m_subjects);
        ApiRequest request;
        request.request = Endpoints::getSubjects;
        request.pathParameters = QMap<QString, QString> { { QStringLiteral("groupId"), groupId } };
        request.options = co_await withAuthorizationHeaders(*m_preferences);
        // subjectsOf throws on a non-array payload; any failure here leaves m_subjects as it was,
        // because the cache is only assigned further down.
        QList<ApiSubject> subjects = subjectsOf(co_await performRequest(*m_client, std::move(request)));
        // With no default name in the registry, value_or gives an empty string and unnamed
        // subjects stay empty.
        const QString unnamed
            = ServiceRegistry::instance().defaultSubject().value_or(QString());
        for (ApiSubject& subject : subjects) {
            if (subject.name.isEmpty())
                subject.name = unnamed;
        }
        // Names are filled in before sorting, so unnamed subjects sort under the substituted word.
        sortByName(subjects);
        // The cache takes its own copy, because the co_return below moves from the local list.
        m_subjects = subjects;
        co_return subjects;
    };
    co_return co_await executeSafeAsync<QList<ApiSubject>>(std::move(block));
}

QCoro::Task<Result<ApiSubject>> SubjectsRepositoryImpl::getSubjectWithd(QString subjectId)
{
    auto block = [this, subjectId = std::move(subjectId)]() -> QCoro::Task<ApiSubject> {
        // Only an empty cache triggers a load: the group comes from the stored user, or an empty
        // groupId when none is stored, and a failed read or load is rethrown. With a cache
        // present, a subject added later on the backend is not found until a reload.
        if (!m_subjects) {
            const std::optional<UserResponse> user = (co_await m_storage->getUser()).valueOrThrow();
            const QString groupId = user ? user->groupUUID : QString();
            (co_await getSubjects(groupId, true)).rethrowIfFailure();
        }
        // value_or yields an empty list if the cache is still empty, which ends in the not-found
        // exception below.
        const QList<ApiSubject> subjects = m_subjects.value_or(QList<ApiSubject> {});
        const auto found = std::find_if(
            subjects.begin(), subjects.end(), [&](const ApiSubject& subject) { return subject.uuid == subjectId; });
        // The exception leaves the lambda, and executeSafeAsync turns it into the failed Result.
        if (found == subjects.end())
            throw AppException(QStringLiteral("Subject not found exception"));
        co_return *found;
    };
    co_return co_await executeSafeAsync<ApiSubject>(std::move(block));
}

QCoro::Task<Result<ApiSubject>> SubjectsRepositoryImpl::createSubject(QString groupId, SubjectRequest body)
{
    // The body is serialized to JSON at capture time, so the lambda keeps only the JSON, not the
    // SubjectRequest.
    auto block = [this, groupId = std::move(groupId), json = body.toJson()]() -> QCoro::Task<ApiSubject> {
        ApiRequest request;
        request.request = Endpoints::createSubject;
        request.body = json;
        request.pathParameters = QMap<QString, QString> { { QStringLiteral("groupId"), groupId } };
        request.options = co_await withAuthorizationHeaders(*m_preferences);
        // The response is parsed with ApiSubject::fromMap; m_subjects is not updated, so
        // getSubjects without forceReload still returns the old list.
        co_return co_await performRequest<ApiSubject>(*m_client, std::move(request), &ApiSubject::fromMap);
    };
    co_return co_await executeSafeAsync<ApiSubject>(std::move(block));
}

QCoro::Task<Result<ApiSubject>> SubjectsRepositoryImpl::updateSubject(QString subjectId, SubjectRequest body)
{
    auto block = [this, subjectId = std::move(subjectId), json = body.toJson()]() -> QCoro::Task<ApiSubject> {
        ApiRequest request;
        request.request = Endpoints::updateSubject;
        request.body = json;
        request.pathParameters = subjectPath(subjectId);
        request.options = co_await withAuthorizationHeaders(*m_preferences);
        co_return co_await performRequest<ApiSubject>(*m_client, std::move(request), &ApiSubject::fromMap);
    };
    co_return co_await executeSafeAsync<ApiSubject>(std::move(block));
}

QCoro::Task<Result<void>> SubjectsRepositoryImpl::deleteSubject(QString subjectId)
{
    auto block = [this, subjectId = std::move(subjectId)]() -> QCoro::Task<void> {
        ApiRequest request;
        request.request = Endpoints::deleteSubject;
        request.pathParameters = subjectPath(subjectId);
        request.options = co_await withAuthorizationHeaders(*m_preferences);
        co_await performRequest(*m_client, std::move(request));
    };
    co_return co_await executeSafeAsync<void>(std::move(block));
}

QCoro::Task<Result<void>> SubjectsRepositoryImpl::addImage(
    QString subjectId, QString path, std::optional<QByteArray> bytes)
{
    // Delegates to uploadImage, as updateImage does, so adding and replacing a picture send
    // identical requests.
    co_return co_await uploadImage(std::move(subjectId), std::move(path), std::move(bytes));
}

QCoro::Task<Result<void>> SubjectsRepositoryImpl::updateImage(
    QString subjectId, QString path, std::optional<QByteArray> bytes)
{
    // Same request as addImage.
    co_return co_await uploadImage(std::move(subjectId), std::move(path), std::move(bytes));
}

// Reads the file from path only when no bytes are given; path is passed to MultipartFile in both
// cases.
QCoro::Task<Result<void>> SubjectsRepositoryImpl::uploadImage(
    QString subjectId, QString path, std::optional<QByteArray> bytes)
{
    auto block = [this, subjectId = std::move(subjectId), path = std::move(path),
                     bytes = std::move(bytes)]() -> QCoro::Task<void> {
        // Bytes the form already holds spare a second read of the file.
        MultipartFile file = bytes ? MultipartFile::fromBytes(path, *bytes) : MultipartFile::fromPath(path);
        ApiRequest request;
        request.request = Endpoints::uploadImage;
        request.body = file;
        request.pathParameters = subjectPath(subjectId);
        request.options = co_await withAuthorizationHeaders(*m_preferences);
        co_await performRequest(*m_client, std::move(request));
    };
    co_return co_await executeSafeAsync<void>(std::move(block));
}

QCoro::Task<Result<QList<SubjectVideoCount>>> SubjectsRepositoryImpl::getVideoCounts()
{
    auto block = [this]() -> QCoro::Task<QList<SubjectVideoCount>> {
        ApiRequest request;
        request.request = Endpoints::getVideoCounts;
        request.options = co_await withAuthorizationHeaders(*m_preferences);
        // videoCountsOf throws unless the payload is an array.
        co_return videoCountsOf(co_await performRequest(*m_client, std::move(request)));
    };
    co_return co_await executeSafeAsync<QList<SubjectVideoCount>>(std::move(block));
}

QCoro::Task<Result<QList<Content>>> SubjectsRepositoryImpl::getSubjectVideos(QString subjectUuid, int page)
{
    auto block = [this, subjectUuid = std::move(subjectUuid), page]() -> QCoro::Task<QList<Content>> {
        ApiRequest request;
        request.request = Endpoints::getSubjectVideos;
        // page goes out unchanged as the zero-based index: with size 20 and newest first, page 0
        // holds clips 1 to 20 and page 2 holds clips 41 to 60.
        request.queryParameters = ApiRequest::QueryParameters {
            { QStringLiteral("subject.uuid"), subjectUuid },
            { QStringLiteral("page"), QString::number(page) },
            { QStringLiteral("size"), QString::number(videosPageSize) },
            { QStringLiteral("sort"), QStringLiteral("uploadCompletedAt,desc") },
        };
        request.options = co_await withAuthorizationHeaders(*m_preferences);
        // A page past the end yields an empty list when the backend leaves the list out, so a
        // caller can stop paging on an empty result.
        co_return pageClipsOf(co_await performRequest(*m_client, std::move(request)));
    };
    co_return co_await executeSafeAsync<QList<Content>>(std::move(block));
}

QCoro::Task<Result<Content>> SubjectsRepositoryImpl::getVideo(QString subjectId, QString videoId)
{
    auto block = [this, subjectId = std::move(subjectId), videoId = std::move(videoId)]() -> QCoro::Task<Content> {
        ApiRequest request;
        request.request = Endpoints::getVideo;
        // Both ids travel as path parameters.
        request.pathParameters = QMap<QString, QString> { { QStringLiteral("subjectId"), subjectId },
            { QStringLiteral("videoId"), videoId } };
        request.options = co_await withAuthorizationHeaders(*m_preferences);
        co_return co_await performRequest<Content>(*m_client, std::move(request), &Content::fromMap);
    };
    co_return co_await executeSafeAsync<Content>(std::move(block));
}

QCoro::Task<Result<void>> SubjectsRepositoryImpl::deleteVideos(QStringList objectUuids)
{
    auto block = [this, objectUuids = std::move(objectUuids)]() -> QCoro::Task<void> {
        ApiRequest request;
        request.request = Endpoints::deleteVideos;
        // The ids are sent as given; an empty list still produces a request.
        request.body = DeleteSubjectVideosRequest { objectUuids }.toMap();
        request.options = co_await withAuthorizationHeaders(*m_preferences);
        co_await performRequest(*m_client, std::move(request));
    };
    co_return co_await executeSafeAsync<void>(std::move(block));
}
