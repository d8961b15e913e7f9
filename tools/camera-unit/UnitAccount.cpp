/*
 * Makes authorised backend calls for a registered unit through UnitBackendClient, keeping the
 * tokens in m_session. withSession runs a call with the current access token. On a 401, if there
 * is a refresh token, it posts to refresh_token, stores the new access token (and a new refresh
 * token when one comes), and runs the call again with the original failure handler, so a second
 * 401 is reported rather than renewed. uploadClip and sendStatus each wrap their request in
 * withSession.
 */
#include "UnitAccount.h"

#include <QFile>
#include <QHttpMultiPart>

#include <exception>
#include <optional>

namespace {
constexpr int kUnauthorized = 401;

// The part's Content-Disposition is "form-data; " followed by the given name and filename
// parameters.
QHttpPart formField(const QByteArray& disposition)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, QByteArray("form-data; ") + disposition);
    return part;
}
} // namespace

UnitAccount::UnitAccount(UnitBackendClient::Settings settings, BackendSession session, QObject* parent)
    : QObject(parent)
    , m_session(std::move(session))
    , m_client(std::move(settings))
{ }

void UnitAccount::withSession(Call call, Failure onFailure)
{
    // This handler belongs to the first attempt only. Any status other than 401, or a session
    // without a refresh token, goes straight to onFailure.
    call(m_session.accessToken, [this, call, onFailure](int status, const QString& error) {
        if (status != kUnauthorized || m_session.refreshToken.isEmpty()) {
            onFailure(status, error);
            return;
        }
        const nlohmann::ordered_json renewal { { "refreshToken", m_session.refreshToken.toStdString() } };
        m_client.post(
            QStringLiteral("refresh_token"), renewal, QString(),
            [this, call, onFailure](const nlohmann::ordered_json& token) {
                const QString accessToken = UnitBackendClient::textOf(token, "accessToken");
                if (accessToken.isEmpty()) {
                    // Status 200 reports that the renewal was answered but carried no usable
                    // token.
                    onFailure(200, QStringLiteral("refresh_token: the backend gave no access token"));
                    return;
                }
                m_session.accessToken = accessToken;
                if (const QString refreshToken = UnitBackendClient::textOf(token, "refreshToken");
                    !refreshToken.isEmpty())
                    m_session.refreshToken = refreshToken;
                // The retry gets onFailure directly rather than this handler, so each call is
                // renewed at most once.
                call(m_session.accessToken, onFailure);
            },
            onFailure);
    });
}

void UnitAccount::uploadClip(const QString& subjectId, const QString& filePath, qint64 createdAt,
    std::function<void(const Content&)> onUploaded, Failure onFailure)
{
    // The subject id is percent-encoded so that a slash or another reserved character stays within
    // one path segment.
    const QString path = QStringLiteral("subject/%1/video").arg(QString::fromUtf8(QUrl::toPercentEncoding(subjectId)));
    withSession(
        [this, path, filePath, createdAt, onUploaded](const QString& accessToken, Failure failure) {
            // The form is made anew for every attempt: a sent one has used up its file.
            auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
            // The file is a child of the form, which postForm attaches to the reply, so both live
            // as long as the upload.
            auto* file = new QFile(filePath, form);
            if (!file->open(QIODevice::ReadOnly)) {
                delete form;
                failure(0, QStringLiteral("the recorded clip cannot be read: ") + file->errorString());
                return;
            }
            QHttpPart video = formField(R"(name="file"; filename="clip.webm")");
            video.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("video/webm"));
            video.setBodyDevice(file);
            form->append(video);
            QHttpPart created = formField(R"(name="createdAt")");
            // createdAt is sent as decimal milliseconds.
            created.setBody(QByteArray::number(createdAt));
            form->append(created);
            m_client.postForm(
                path, form, accessToken,
                [onUploaded, failure, path](const nlohmann::ordered_json& answer) {
                    std::optional<Content> content;
                    try {
                        // An answer that Content::fromMap cannot read becomes a failure with
                        // status 200 and the path.
                        content = Content::fromMap(answer);
                    } catch (const std::exception& error) {
                        failure(200, path + QStringLiteral(": not a clip record: ") + QString::fromUtf8(error.what()));
                        return;
                    }
                    onUploaded(*content);
                },
                failure);
        },
        std::move(onFailure));
}

void UnitAccount::sendStatus(const FirebaseStatus& status, std::function<void()> onSent, Failure onFailure)
{
    withSession(
        [this, body = status.toMap(), onSent](const QString& accessToken, Failure failure) {
            m_client.post(
                QStringLiteral("notifications/status"), body, accessToken,
                [onSent](const nlohmann::ordered_json&) { onSent(); }, failure);
        },
        std::move(onFailure));
}
