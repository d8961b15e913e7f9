#pragma once

#include "core/BackendServices.h"
#include "core/RequestContext.h"
#include "http/HttpResponse.h"

class Router;

// The subjects of a group and their pictures.
class SubjectApi {
public:
    explicit SubjectApi(BackendServices& services)
        : m_services(services)
    { }
    void addRoutes(Router& router);

    // Creates a subject in a group; shared with the test-control API.
    static nlohmann::ordered_json create(
        BackendServices& services, const QString& groupUuid, const QString& name, const QString& avatarType);

private:
    HttpResponse listSubjects(RequestContext& context);
    HttpResponse createSubject(RequestContext& context);
    HttpResponse updateSubject(RequestContext& context);
    HttpResponse deleteSubject(RequestContext& context);
    HttpResponse uploadImage(RequestContext& context);
    HttpResponse downloadImage(RequestContext& context);

    void requireOwnGroup(const RequestContext& context) const;

    BackendServices& m_services;
};
