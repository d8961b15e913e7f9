#pragma once

#include "core/BackendServices.h"
#include "core/RequestContext.h"
#include "http/HttpResponse.h"

#include <optional>

class Router;
class Statement;

// Recorded clips: counts per subject, pages of a subject's clips, one clip, deletion, and the video
// files behind the clips' signed URLs.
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

    // "Content" with a freshly signed URL; the statement's columns are those of contentColumns.
    static nlohmann::ordered_json content(BackendServices& services, const Statement& row);
    static constexpr const char* contentColumns
        = "SELECT c.uuid, c.content_type, c.created_at, c.object_name, c.subject_uuid, c.upload_completed_at "
          "FROM clips c JOIN subjects s ON s.uuid = c.subject_uuid ";

private:
    HttpResponse page(RequestContext& context);
    HttpResponse counts(RequestContext& context);
    HttpResponse single(RequestContext& context);
    HttpResponse remove(RequestContext& context);
    HttpResponse media(RequestContext& context);

    BackendServices& m_services;
};
