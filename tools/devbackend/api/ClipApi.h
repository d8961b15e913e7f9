#pragma once

#include "core/BackendServices.h"
#include "core/RequestContext.h"
#include "http/HttpResponse.h"

#include <optional>

class MultipartForm;
class Router;
class Statement;

// Recorded clips: a camera unit's upload, counts per subject, pages of a subject's clips, one clip,
// deletion, and the video files behind the clips' signed URLs.
class ClipApi {
public:
    explicit ClipApi(BackendServices& services)
        : m_services(services)
    { }
    void addRoutes(Router& router);

    struct NewClip {
        qint64 createdAt = 0;
        qint64 uploadCompletedAt = 0;
        QString contentType = QStringLiteral("video/webm");
        // Relative to the data directory; the sample video when the clip brings no file of its own.
        QString fileName;
    };
    // Stores a clip as a camera unit's upload would; shared with the test-control API.
    static nlohmann::ordered_json add(
        BackendServices& services, const QString& subjectUuid, const NewClip& clip, const QString& clipUuid);

    // A clip video sent as multipart form: the video in field "file", optional fields "createdAt" and
    // "uploadCompletedAt" in milliseconds. No or an empty file refuses with 400, one over the upload
    // limit with 413 and code 42.
    struct Upload {
        QByteArray video;
        QString contentType = QStringLiteral("video/webm");
        std::optional<qint64> createdAt;
        std::optional<qint64> uploadCompletedAt;
    };
    static Upload readUpload(const BackendServices& services, const MultipartForm& form);
    // Writes a clip's video below the data directory; answers its name relative to that directory.
    static QString storeVideo(const BackendServices& services, const QString& clipUuid, const QByteArray& video);
    // Tells the subject's group that a clip was stored.
    static void announce(BackendServices& services, const QString& groupUuid, const QString& subjectUuid,
        const QString& clipUuid, qint64 createdAt);

    // "Content" with a freshly signed URL; the statement's columns are those of contentColumns.
    static nlohmann::ordered_json content(BackendServices& services, const Statement& row);
    static constexpr const char* contentColumns
        = "SELECT c.uuid, c.content_type, c.created_at, c.object_name, c.subject_uuid, c.upload_completed_at "
          "FROM clips c JOIN subjects s ON s.uuid = c.subject_uuid ";

private:
    HttpResponse upload(RequestContext& context);
    HttpResponse page(RequestContext& context);
    HttpResponse counts(RequestContext& context);
    HttpResponse single(RequestContext& context);
    HttpResponse remove(RequestContext& context);
    HttpResponse media(RequestContext& context);

    BackendServices& m_services;
};
