/*
 * Serves a group's subjects and one picture per subject over bearer-authenticated routes. Each
 * handler first checks that the group or subject belongs to the caller, then reads or writes the
 * database. Every change (create, rename, delete, new picture) pushes subjectChange to the
 * caller's group. Deleting a subject collects its clip files before the row goes and removes them
 * only after the request commits. The static create is also reached from the test-control routes,
 * which pass any existing group rather than the caller's.
 */
#include "api/SubjectApi.h"

#include "api/UploadedFile.h"
#include "core/ApiError.h"
#include "core/BackendConfig.h"
#include "core/Clock.h"
#include "core/JsonInput.h"
#include "core/RandomSource.h"
#include "core/Records.h"
#include "core/Router.h"
#include "http/MultipartForm.h"
#include "push/PushHub.h"
#include "push/PushMessageType.h"
#include "storage/Database.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// Counted in QString UTF-16 units, as validateSubject compares it with name.size().
constexpr int maximumSubjectNameLength = 256;

// The picture's type from its first bytes: the upload's own content type is not trusted, since the
// picture is served back to browsers and image views under the type stored here.
QByteArray pictureType(const QByteArray& data)
{
    // Each check compares fixed leading bytes, or bytes at offsets 4 and 8; QByteArray::mid past
    // the end yields a shorter array, so short data fails these checks and falls through to the
    // default.
    if (data.startsWith("\x89PNG\r\n\x1a\n"))
        return "image/png";
    if (data.startsWith("\xff\xd8\xff"))
        return "image/jpeg";
    if (data.startsWith("GIF87a") || data.startsWith("GIF89a"))
        return "image/gif";
    if (data.startsWith("RIFF") && data.mid(8, 4) == "WEBP")
        return "image/webp";
    // HEIC needs two matches: "ftyp" at offset 4 and one of three brands at offset 8.
    if (data.mid(4, 4) == "ftyp" && (data.mid(8, 4) == "heic" || data.mid(8, 4) == "heix" || data.mid(8, 4) == "mif1"))
        return "image/heic";
    if (data.startsWith("BM"))
        return "image/bmp";
    // Anything unrecognised is still stored, under this generic type.
    return "application/octet-stream";
}

// Only upper bounds are checked: an empty name or avatar type passes, while a 257-unit name or a
// 65-unit avatar type refuses with 400.
void validateSubject(const QString& name, const QString& avatarType)
{
    if (name.size() > maximumSubjectNameLength || avatarType.size() > 64)
        throw ApiError::badRequest(u"Subject name or avatar type is too long."_s);
}

} // namespace

// The routes differ in their key: list and create take the group id, while update, delete and both
// picture routes take only the subject id and find the group through the caller.
void SubjectApi::addRoutes(Router& router)
{
    // Turns a member-function pointer into a callable that captures this, so the router holds
    // pointers into this object and it must outlive the router's use.
    auto bind = [this](HttpResponse (SubjectApi::*handler)(RequestContext&)) {
        return [this, handler](RequestContext& context) { return (this->*handler)(context); };
    };
    router.add("GET", apiPrefix + u"groups/{groupId}/subjects"_s, AuthKind::bearer, bind(&SubjectApi::listSubjects));
    router.add("POST", apiPrefix + u"groups/{groupId}/subjects"_s, AuthKind::bearer, bind(&SubjectApi::createSubject));
    router.add("PUT", apiPrefix + u"subjects/{subjectId}"_s, AuthKind::bearer, bind(&SubjectApi::updateSubject));
    router.add("DELETE", apiPrefix + u"subjects/{subjectId}"_s, AuthKind::bearer, bind(&SubjectApi::deleteSubject));
    router.add("POST", apiPrefix + u"images/{subjectId}"_s, AuthKind::bearer, bind(&SubjectApi::uploadImage));
    router.add("GET", apiPrefix + u"images/{subjectId}"_s, AuthKind::bearer, bind(&SubjectApi::downloadImage));
}

// A group id other than the caller's own refuses with the same 404 as a group that does not exist,
// so a caller learns nothing about other groups.
void SubjectApi::requireOwnGroup(const RequestContext& context) const
{
    if (context.parameter(u"groupId"_s) != context.caller.groupUuid)
        throw ApiError(404, ErrorCode::subjectGroupDoesNotExist);
}

// Validates before writing, so an over-long field leaves no row behind. The group id is taken as
// given and not checked against any caller here.
nlohmann::ordered_json SubjectApi::create(
    BackendServices& services, const QString& groupUuid, const QString& name, const QString& avatarType)
{
    validateSubject(name, avatarType);
    // The uuid is generated here rather than by the database, so the same value can be used to
    // read the row back.
    const QString uuid = RandomSource::uuid();
    services.database
        .prepare("INSERT INTO subjects (uuid, group_uuid, name, avatar_type, created_at) VALUES (?, ?, ?, ?, ?)")
        .bindAll(uuid, groupUuid, name, avatarType, Clock::nowMs())
        .run();
    // The push goes out before the read-back, so listeners are told as soon as the row is written.
    services.push.toGroup(groupUuid, PushMessageType::subjectChange);
    return Records::subjectInGroup(services.database, uuid, groupUuid);
}

HttpResponse SubjectApi::listSubjects(RequestContext& context)
{
    requireOwnGroup(context);
    // subjectColumns is joined directly to the WHERE clause, so it must end with a space; rows
    // come in seq order.
    auto rows = m_services.database.prepare(
        (std::string(Records::subjectColumns) + "WHERE group_uuid = ? ORDER BY seq").c_str());
    // Binds the caller's group rather than the path parameter; requireOwnGroup has already made
    // the two equal.
    rows.bindAll(context.caller.groupUuid);
    nlohmann::ordered_json subjects = nlohmann::ordered_json::array();
    while (rows.step())
        subjects.push_back(Records::subject(rows));
    return HttpResponse::json(subjects);
}

// Both fields are required; a missing one refuses before create runs, so nothing is written.
HttpResponse SubjectApi::createSubject(RequestContext& context)
{
    requireOwnGroup(context);
    const auto input = JsonInput::fromBody(context.request.body);
    return HttpResponse::json(
        create(m_services, context.caller.groupUuid, input.requiredString("name"), input.requiredString("avatarType")));
}

HttpResponse SubjectApi::updateSubject(RequestContext& context)
{
    const QString uuid = context.parameter(u"subjectId"_s);
    // The lookup's result is discarded; it runs before the body is read, so a subject outside the
    // caller's group is checked before any input is looked at.
    Records::subjectInGroup(m_services.database, uuid, context.caller.groupUuid);
    const auto input = JsonInput::fromBody(context.request.body);
    const QString name = input.requiredString("name");
    const QString avatarType = input.requiredString("avatarType");
    // Validation repeats create's limits, since updates bypass create.
    validateSubject(name, avatarType);
    m_services.database.prepare("UPDATE subjects SET name = ?, avatar_type = ? WHERE uuid = ?")
        .bindAll(name, avatarType, uuid)
        .run();
    m_services.push.toGroup(context.caller.groupUuid, PushMessageType::subjectChange);
    // Reads the row back so the reply shows the stored values, including any that the update did
    // not touch.
    return HttpResponse::json(Records::subjectInGroup(m_services.database, uuid, context.caller.groupUuid));
}

HttpResponse SubjectApi::deleteSubject(RequestContext& context)
{
    const QString uuid = context.parameter(u"subjectId"_s);
    Records::subjectInGroup(m_services.database, uuid, context.caller.groupUuid);
    // File names must be collected before the DELETE, because afterwards the clip rows may no
    // longer be found.
    auto files = m_services.database.prepare("SELECT file_name FROM clips WHERE subject_uuid = ?");
    files.bindAll(uuid);
    QStringList owned;
    while (files.step())
        owned.append(files.text(0));
    m_services.database.prepare("DELETE FROM subjects WHERE uuid = ?").bindAll(uuid).run();
    m_services.push.toGroup(context.caller.groupUuid, PushMessageType::subjectChange);
    // Copied into a local so the deferred lambda holds its own value rather than a reference into
    // m_services.
    const QString dataDir = m_services.config.dataDir;
    // File removal is deferred until after commit, so a transaction that fails later does not
    // leave rows pointing at deleted files.
    context.afterCommit.push_back([owned, dataDir] {
        for (const QString& file : owned) {
            // Only names under "clips/" are removed; any other stored name stays on disk.
            if (file.startsWith(u"clips/"_s))
                QFile::remove(dataDir + u'/' + file);
        }
    });
    return HttpResponse::empty();
}

HttpResponse SubjectApi::uploadImage(RequestContext& context)
{
    const QString uuid = context.parameter(u"subjectId"_s);
    Records::subjectInGroup(m_services.database, uuid, context.caller.groupUuid);
    // The form is checked before the file: a body that is not multipart refuses with a 400 naming
    // "The picture", and a missing or oversized field refuses afterwards.
    const MultipartForm form = UploadedFile::formOf(context.request, u"The picture"_s);
    const MultipartForm::Part& file = UploadedFile::of(form, m_services.config.maxUploadBytes);
    // The upsert keeps one picture per subject: a second upload replaces the type, the bytes and
    // the time of the first.
    m_services.database
        .prepare("INSERT INTO subject_images (subject_uuid, content_type, data, updated_at) VALUES (?, ?, ?, ?) "
                 "ON CONFLICT (subject_uuid) DO UPDATE SET content_type = excluded.content_type, "
                 "data = excluded.data, updated_at = excluded.updated_at")
        .bindAll(uuid, QString::fromLatin1(pictureType(file.data)), file.data, Clock::nowMs())
        .run();
    m_services.push.toGroup(context.caller.groupUuid, PushMessageType::subjectChange);
    return HttpResponse::empty();
}

HttpResponse SubjectApi::downloadImage(RequestContext& context)
{
    const QString uuid = context.parameter(u"subjectId"_s);
    Records::subjectInGroup(m_services.database, uuid, context.caller.groupUuid);
    auto row = m_services.database.prepare("SELECT content_type, data FROM subject_images WHERE subject_uuid = ?");
    row.bindAll(uuid);
    // A subject that exists but has no picture yet refuses with subjectImageNotFound, not
    // subjectNotFound.
    if (!row.step())
        throw ApiError(404, ErrorCode::subjectImageNotFound);
    HttpResponse response;
    response.contentType = row.text(0).toLatin1();
    response.body = row.blob(1);
    // Stops browsers from guessing a type other than the stored one, which for unrecognised data
    // is application/octet-stream.
    response.addHeader("X-Content-Type-Options", "nosniff");
    return response;
}
