#pragma once

#include "BackendSession.h"
#include "UnitBackendClient.h"

#include "backend/model/monitoring/FirebaseStatus.h"
#include "backend/model/subject/Content.h"

#include <QObject>
#include <QString>

#include <functional>

// The calls a registered unit makes on its account's behalf, with the session it got when it joined:
// a recorded clip uploaded for a subject, an alert about a subject sent to the stations. An access
// token the backend no longer takes (401) is renewed once with the refresh token and the call made
// again.
class UnitAccount : public QObject {
    Q_OBJECT
public:
    using Failure = UnitBackendClient::Failure;

    UnitAccount(UnitBackendClient::Settings settings, BackendSession session, QObject* parent = nullptr);

    const BackendSession& session() const { return m_session; }

    // The WebM file at filePath as the subject's clip recorded at createdAt (milliseconds); the
    // backend's record of it comes back.
    void uploadClip(const QString& subjectId, const QString& filePath, qint64 createdAt,
        std::function<void(const Content&)> onUploaded, Failure onFailure);
    void sendStatus(const FirebaseStatus& status, std::function<void()> onSent, Failure onFailure);

private:
    // Makes one call with the current access token, reporting to the failure handler it is given.
    using Call = std::function<void(const QString& accessToken, Failure onFailure)>;
    void withSession(Call call, Failure onFailure);

    BackendSession m_session;
    UnitBackendClient m_client;
};
