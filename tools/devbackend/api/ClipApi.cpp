/*
 * Serves recorded clips: routes to upload, list, count, fetch and delete the clips of the caller's
 * group, plus a media route that returns the stored video files behind signed URLs. Static helpers
 * split the upload path into steps. The multipart form is parsed, the file is written under the
 * data directory, the row is inserted and read back as JSON, and a videoUploaded message is pushed
 * to the group. The bearer handlers scope their work to the caller's group, either through
 * Records::subjectInGroup or by joining clips to subjects on group_uuid. Deleted files are removed
 * only in context.afterCommit callbacks.
 */
#include "api/ClipApi.h"

#include "api/UploadedFile.h"
#include "core/ApiError.h"
#include "core/BackendConfig.h"
#include "core/ClipUrlSigner.h"
#include "core/Clock.h"
#include "core/JsonInput.h"
#include "core/RandomSource.h"
#include "core/Records.h"
#include "core/Router.h"
#include "core/SampleVideo.h"
#include "http/MultipartForm.h"
#include "push/PushHub.h"
#include "push/PushMessageType.h"
#include "storage/Database.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

constexpr int maximumPageSize = 100;

// An absent key gives the fallback; a present value must parse as an int from minimum to maximum
// inclusive, else 400. E.g. size=0 with minimum 1, or an empty page=, is refused.
int queryNumber(const RequestContext& context, const QString& key, int fallback, int minimum, int maximum)
{
    if (!context.request.query.hasQueryItem(key))
        return fallback;
    bool ok = false;
    const int value = context.request.queryValue(key).toInt(&ok);
    if (!ok || value < minimum || value > maximum)
        throw ApiError::badRequest(
            QStringLiteral("Query \"%1\" must be a whole number from %2 to %3.").arg(key).arg(minimum).arg(maximum));
    return value;
}

// "uploadCompletedAt,desc" to an ORDER BY clause. Only known columns and directions come through, so
// nothing of the query text reaches the SQL.
std::string orderClause(const QString& sort)
{
    // E.g. "uploadCompletedAt,DESC" gives " ORDER BY c.upload_completed_at DESC, c.seq DESC", and
    // "createdAt" alone defaults to ascending. An unknown field, a bad direction or a third part
    // refuses with 400.
    const QStringList parts = sort.split(u',');
    const QString field = parts.value(0).trimmed();
    const QString direction = parts.size() > 1 ? parts[1].trimmed().toLower() : u"asc"_s;
    std::string column;
    if (field == u"uploadCompletedAt")
        column = "c.upload_completed_at";
    else if (field == u"createdAt")
        column = "c.created_at";
    if (column.empty() || parts.size() > 2 || (direction != u"asc" && direction != u"desc"))
        throw ApiError::badRequest(u"Query \"sort\" must be uploadCompletedAt or createdAt, then asc or desc."_s);
    // c.seq breaks ties between equal timestamps in the same direction, so rows keep a fixed order
    // across pages.
    const std::string order = direction == u"desc" ? " DESC" : " ASC";
    return " ORDER BY " + column + order + ", c.seq" + order;
}

} // namespace

void ClipApi::addRoutes(Router& router)
{
    auto bind = [this](HttpResponse (ClipApi::*handler)(RequestContext&)) {
        return [this, handler](RequestContext& context) { return (this->*handler)(context); };
    };
    router.add("POST", apiPrefix + u"subject/{subjectId}/video"_s, AuthKind::bearer, bind(&ClipApi::upload));
    router.add("GET", apiPrefix + u"subject/video/all"_s, AuthKind::bearer, bind(&ClipApi::page));
    router.add("GET", apiPrefix + u"subject/video/count"_s, AuthKind::bearer, bind(&ClipApi::counts));
    router.add("GET", apiPrefix + u"subject/{subjectId}/video/{videoId}"_s, AuthKind::bearer, bind(&ClipApi::single));
    router.add("DELETE", apiPrefix + u"subject/video"_s, AuthKind::bearer, bind(&ClipApi::remove));
    // Signed URLs stand in for the bearer header here: a media player cannot add one.
    router.add("GET", u"media/clips/{file}"_s, AuthKind::none, bind(&ClipApi::media));
}

// Column indexes follow contentColumns: 0 uuid, 1 content type, 2 created, 3 object name, 4
// subject, 5 upload completed. The URL is signed on each call to expire clipUrlTtlMs after that
// read.
nlohmann::ordered_json ClipApi::content(BackendServices& services, const Statement& row)
{
    const QString uuid = row.text(0);
    nlohmann::ordered_json clip;
    clip["objectUuid"] = uuid.toStdString();
    clip["url"]
        = services.clipUrls.url(services.baseUrl, uuid, Clock::nowMs() + services.config.clipUrlTtlMs).toStdString();
    clip["contentType"] = row.text(1).toStdString();
    clip["createdAt"] = Clock::format(row.integer(2)).toStdString();
    clip["objectName"] = row.text(3).toStdString();
    clip["subjectUuid"] = row.text(4).toStdString();
    clip["uploadCompletedAt"] = Clock::format(row.integer(5)).toStdString();
    return clip;
}

nlohmann::ordered_json ClipApi::add(
    BackendServices& services, const QString& subjectUuid, const NewClip& clip, const QString& clipUuid)
{
    // A clip without its own file points at the sample video; the object name is always
    // <subject>/<clip>.webm, whatever file backs it.
    const QString fileName = clip.fileName.isEmpty() ? SampleVideo::relativePath() : clip.fileName;
    services.database
        .prepare("INSERT INTO clips (uuid, subject_uuid, object_name, content_type, file_name, created_at, "
                 "upload_completed_at) VALUES (?, ?, ?, ?, ?, ?, ?)")
        .bindAll(clipUuid, subjectUuid, subjectUuid + u'/' + clipUuid + u".webm"_s, clip.contentType, fileName,
            clip.createdAt, clip.uploadCompletedAt)
        .run();
    // The row is read back through contentColumns, so the answer has the same shape as the listing
    // and single-clip routes.
    auto row = services.database.prepare((std::string(contentColumns) + "WHERE c.uuid = ?").c_str());
    row.bindAll(clipUuid);
    row.step();
    return content(services, row);
}

ClipApi::Upload ClipApi::readUpload(const BackendServices& services, const MultipartForm& form)
{
    const MultipartForm::Part& file = UploadedFile::of(form, services.config.maxUploadBytes);
    Upload upload;
    upload.video = file.data;
    // Any part type outside video/ keeps the default video/webm.
    if (file.contentType.startsWith("video/"))
        upload.contentType = QString::fromLatin1(file.contentType);
    // Each timestamp field is optional, but one that is present must be a whole number; e.g.
    // createdAt="abc" refuses with 400. The key name picks which member receives the value.
    for (const char* key : { "createdAt", "uploadCompletedAt" }) {
        const auto* part = form.part(QLatin1String(key));
        if (!part)
            continue;
        bool ok = false;
        const qint64 value = part->data.toLongLong(&ok);
        if (!ok)
            throw ApiError::badRequest(QStringLiteral("Field \"%1\" must be milliseconds.").arg(QLatin1String(key)));
        (QByteArrayView(key) == "createdAt" ? upload.createdAt : upload.uploadCompletedAt) = value;
    }
    return upload;
}

QString ClipApi::storeVideo(const BackendServices& services, const QString& clipUuid, const QByteArray& video)
{
    const QString fileName = u"clips/"_s + clipUuid + u".webm"_s;
    const QString path = services.config.dataDir + u'/' + fileName;
    QDir().mkpath(services.config.dataDir + u"/clips"_s);
    QFile out(path);
    // A short write counts as failure too; this throws std::runtime_error, not an ApiError with a
    // client status.
    if (!out.open(QIODevice::WriteOnly) || out.write(video) != video.size())
        throw std::runtime_error("Cannot store the clip file " + path.toStdString());
    return fileName;
}

void ClipApi::announce(BackendServices& services, const QString& groupUuid, const QString& subjectUuid,
    const QString& clipUuid, qint64 createdAt)
{
    // The payload travels as a JSON string inside the push message.
    const nlohmann::ordered_json created { { "createdAt", createdAt }, { "subjectUuid", subjectUuid.toStdString() },
        { "objectUuid", clipUuid.toStdString() } };
    services.push.toGroup(groupUuid, PushMessageType::videoUploaded, QString::fromStdString(created.dump()));
}

HttpResponse ClipApi::upload(RequestContext& context)
{
    const QString subjectUuid = context.parameter(u"subjectId"_s);
    // The subject must belong to the caller's group before the form is even read.
    Records::subjectInGroup(m_services.database, subjectUuid, context.caller.groupUuid);
    const Upload upload = readUpload(m_services, UploadedFile::formOf(context.request, u"The clip"_s));
    const qint64 now = Clock::nowMs();
    const QString clipUuid = RandomSource::uuid();
    NewClip clip;
    // A createdAt sent by the client is kept; uploadCompletedAt is always the server's time.
    clip.createdAt = upload.createdAt.value_or(now);
    clip.uploadCompletedAt = now;
    clip.contentType = upload.contentType;
    // The file is written first so the row can name it, and the group is told only after the row
    // has been added.
    clip.fileName = storeVideo(m_services, clipUuid, upload.video);
    const nlohmann::ordered_json content = add(m_services, subjectUuid, clip, clipUuid);
    announce(m_services, context.caller.groupUuid, subjectUuid, clipUuid, clip.createdAt);
    return HttpResponse::json(content);
}

HttpResponse ClipApi::page(RequestContext& context)
{
    const QString subjectUuid = context.request.queryValue(u"subject.uuid"_s);
    if (subjectUuid.isEmpty())
        throw ApiError::badRequest(u"Query \"subject.uuid\" is required."_s);
    Records::subjectInGroup(m_services.database, subjectUuid, context.caller.groupUuid);
    // Pages count from 0. The size runs from 1 to 100 with a default of 20, and without a sort the
    // newest uploads come first.
    const int number = queryNumber(context, u"page"_s, 0, 0, 1000000);
    const int size = queryNumber(context, u"size"_s, 20, 1, maximumPageSize);
    const QString sort = context.request.query.hasQueryItem(u"sort"_s) ? context.request.queryValue(u"sort"_s)
                                                                       : u"uploadCompletedAt,desc"_s;
    const std::string order = orderClause(sort);

    auto count = m_services.database.prepare("SELECT COUNT(*) FROM clips WHERE subject_uuid = ?");
    count.bindAll(subjectUuid);
    count.step();
    const qint64 total = count.integer(0);

    auto rows = m_services.database.prepare(
        (std::string(contentColumns) + "WHERE c.subject_uuid = ?" + order + " LIMIT ? OFFSET ?").c_str());
    // OFFSET is the page number times the size; e.g. page 2 of size 20 skips the first 40 clips.
    rows.bindAll(subjectUuid, size, qint64(number) * size);
    nlohmann::ordered_json clips = nlohmann::ordered_json::array();
    while (rows.step())
        clips.push_back(content(m_services, rows));

    // Ceiling division: 45 clips in pages of 20 give 3 pages, and page 2 is the last. With 0 clips
    // totalPages is 0, so last is true on every page; a page past the end answers an empty list
    // with last true.
    const qint64 totalPages = (total + size - 1) / size;
    nlohmann::ordered_json page;
    page["first"] = number == 0;
    page["last"] = number >= totalPages - 1;
    page["number"] = number;
    page["numberOfElements"] = clips.size();
    page["s3ContentResponseDtoList"] = clips;
    page["size"] = size;
    page["totalElements"] = total;
    page["totalPages"] = totalPages;
    return HttpResponse::json(page);
}

HttpResponse ClipApi::counts(RequestContext& context)
{
    // Subjects come in their seq order, and each subject's clip ids come newest upload first.
    auto subjects = m_services.database.prepare(
        (std::string(Records::subjectColumns) + "WHERE group_uuid = ? ORDER BY seq").c_str());
    subjects.bindAll(context.caller.groupUuid);
    nlohmann::ordered_json counts = nlohmann::ordered_json::array();
    while (subjects.step()) {
        auto clips = m_services.database.prepare(
            "SELECT uuid FROM clips WHERE subject_uuid = ? ORDER BY upload_completed_at DESC, seq DESC");
        clips.bindAll(subjects.text(0));
        nlohmann::ordered_json ids = nlohmann::ordered_json::array();
        while (clips.step())
            ids.push_back(clips.text(0).toStdString());
        // Only subjects with clips are listed: the recordings screen shows its empty state otherwise.
        if (ids.empty())
            continue;
        nlohmann::ordered_json entry;
        entry["subjectResponseDto"] = Records::subject(subjects);
        entry["videoUuids"] = ids;
        entry["videoCount"] = ids.size();
        counts.push_back(entry);
    }
    return HttpResponse::json(counts);
}

HttpResponse ClipApi::single(RequestContext& context)
{
    // A clip of another subject or another group answers the same 404 as a missing one.
    auto row = m_services.database.prepare(
        (std::string(contentColumns) + "WHERE c.uuid = ? AND c.subject_uuid = ? AND s.group_uuid = ?").c_str());
    row.bindAll(context.parameter(u"videoId"_s), context.parameter(u"subjectId"_s), context.caller.groupUuid);
    if (!row.step())
        throw ApiError(404, ErrorCode::fileDoesNotExist);
    return HttpResponse::json(content(m_services, row));
}

HttpResponse ClipApi::remove(RequestContext& context)
{
    const auto input = JsonInput::fromBody(context.request.body);
    if (!input.has("objectUuids"))
        throw ApiError::badRequest(u"Key \"objectUuids\" is required."_s);
    QStringList owned;
    // A uuid listed twice fails on its second lookup, since the first pass deleted the row, and so
    // refuses with 404.
    for (const QString& uuid : input.stringList("objectUuids")) {
        auto row
            = m_services.database.prepare("SELECT c.file_name FROM clips c JOIN subjects s ON s.uuid = c.subject_uuid "
                                          "WHERE c.uuid = ? AND s.group_uuid = ?");
        row.bindAll(uuid, context.caller.groupUuid);
        // One unknown clip refuses the whole request; the clips before it stay (the transaction rolls back).
        if (!row.step())
            throw ApiError(404, ErrorCode::fileDoesNotExist);
        owned.append(row.text(0));
        m_services.database.prepare("DELETE FROM clips WHERE uuid = ?").bindAll(uuid).run();
    }
    const QString dataDir = m_services.config.dataDir;
    // As in account deletion, files go only in the afterCommit callback, and only those under
    // clips/.
    context.afterCommit.push_back([owned, dataDir] {
        for (const QString& file : owned) {
            if (file.startsWith(u"clips/"_s))
                QFile::remove(dataDir + u'/' + file);
        }
    });
    return HttpResponse::empty();
}

HttpResponse ClipApi::media(RequestContext& context)
{
    // The name must be a 36-character run of lowercase hex and hyphens followed by .webm; a name
    // that does not match, or a failing signature check, answers 403.
    static const QRegularExpression name(u"^([0-9a-f-]{36})\\.webm$"_s);
    const auto match = name.match(context.parameter(u"file"_s));
    const QString uuid = match.hasMatch() ? match.captured(1) : QString();
    if (uuid.isEmpty()
        || !m_services.clipUrls.verify(
            uuid, context.request.queryValue(u"expires"_s), context.request.queryValue(u"signature"_s), Clock::nowMs()))
        throw ApiError(403, ErrorCode::unauthorizedRequest, u"The link is invalid or has expired."_s);

    auto row = m_services.database.prepare("SELECT content_type, file_name FROM clips WHERE uuid = ?");
    row.bindAll(uuid);
    if (!row.step())
        throw ApiError(404, ErrorCode::fileDoesNotExist);
    // A row whose file cannot be opened also answers 404; the whole file is read into memory.
    QFile file(m_services.config.dataDir + u'/' + row.text(1));
    if (!file.open(QIODevice::ReadOnly))
        throw ApiError(404, ErrorCode::fileDoesNotExist);
    const QByteArray data = file.readAll();

    HttpResponse response;
    response.contentType = row.text(0).toLatin1();
    response.addHeader("Accept-Ranges", "bytes");
    const QByteArray range = context.request.header("range");
    // Only one range of the form bytes=first-last is served. With a 1000-byte file, bytes=0-499
    // gives 206 and Content-Range bytes 0-499/1000, bytes=-200 gives the last 200 bytes (800-999),
    // bytes=900- gives 900-999, and bytes=500-5000 is cut to 500-999.
    static const QRegularExpression single(u"^bytes=(\\d*)-(\\d*)$"_s);
    const auto wanted = single.match(QString::fromLatin1(range));
    if (range.isEmpty() || !wanted.hasMatch() || (wanted.captured(1).isEmpty() && wanted.captured(2).isEmpty())) {
        // A malformed or multi-part range is ignored, as HTTP allows: the whole file is the answer.
        response.body = data;
        return response;
    }
    const qint64 size = data.size();
    qint64 first = 0;
    qint64 last = size - 1;
    if (wanted.captured(1).isEmpty()) {
        // A suffix longer than the file, e.g. bytes=-5000 on 1000 bytes, starts at 0 and returns
        // everything.
        first = qMax<qint64>(0, size - wanted.captured(2).toLongLong());
    } else {
        first = wanted.captured(1).toLongLong();
        if (!wanted.captured(2).isEmpty())
            last = qMin(last, wanted.captured(2).toLongLong());
    }
    if (first >= size || first > last) {
        response.status = 416;
        response.addHeader("Content-Range", "bytes */" + QByteArray::number(size));
        return response;
    }
    response.status = 206;
    response.body = data.mid(first, last - first + 1);
    const QByteArray contentRange
        = "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/' + QByteArray::number(size);
    response.addHeader("Content-Range", contentRange);
    return response;
}
