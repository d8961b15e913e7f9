/*
 * Implements a blocking HTTP client for tests on top of one QNetworkAccessManager. request builds
 * every request the same way: the client's SSL configuration, a 60-second transfer timeout, manual
 * redirects, a JSON content type, then the caller's raw headers. send and postFile pass the
 * resulting QNetworkReply to wait. wait runs a local event loop until the reply finishes, copies
 * its status, body, headers and error into a Reply and schedules the reply for deletion.
 */
#include "TestHttpClient.h"

#include <QEventLoop>
#include <QHttpMultiPart>

namespace {
// A guard against a hanging test, not a measurement: no answer within it is reported as a failure.
constexpr int transferTimeoutMs = 60 * 1000;
} // namespace

QByteArray TestHttpClient::Reply::header(const QByteArray& name) const
{
    // This is a linear, case-insensitive search, as HTTP header names are case-insensitive. The
    // first match wins, and a missing header gives an empty array.
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

TestHttpClient::TestHttpClient(const QSslConfiguration& ssl)
    : m_ssl(ssl)
{ }

TestHttpClient::Headers TestHttpClient::bearer(const QString& accessToken)
{
    // These are ready-made header lists for the headers argument, with the token or key UTF-8
    // encoded as given.
    return { { "Authorization", "Bearer " + accessToken.toUtf8() } };
}

TestHttpClient::Headers TestHttpClient::apiKey(const QString& key)
{
    return { { "X-API-Key", key.toUtf8() } };
}

QNetworkRequest TestHttpClient::request(const QUrl& url, const Headers& headers) const
{
    QNetworkRequest request(url);
    request.setSslConfiguration(m_ssl);
    request.setTransferTimeout(transferTimeoutMs);
    // The manual policy leaves 3xx answers to the test, which can read their status and Location
    // header from the Reply.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // JSON is the default content type; postFile replaces it with the multipart type. The caller's
    // headers are applied after it.
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    return request;
}

TestHttpClient::Reply TestHttpClient::send(
    const QByteArray& method, const QUrl& url, const QByteArray& body, const Headers& headers)
{
    // An empty body is sent with no body argument at all, so GET and a body-less DELETE carry no
    // payload.
    if (body.isEmpty())
        return wait(m_manager.sendCustomRequest(request(url, headers), method));
    return wait(m_manager.sendCustomRequest(request(url, headers), method, body));
}

TestHttpClient::Reply TestHttpClient::postFile(const QUrl& url, const QString& field, const QString& fileName,
    const QByteArray& contentType, const QByteArray& data, const Headers& headers,
    const QList<QPair<QString, QByteArray>>& fields)
{
    // The multipart is on the heap because it must live until the upload ends. It is parented to
    // the reply below, so the reply's deletion in wait frees it.
    auto* multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    // field and fileName are placed inside the quoted header exactly as given.
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
        QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(field, fileName));
    part.setBody(data);
    multiPart->append(part);
    // Each extra field becomes a plain form part, with no content type, after the file part.
    for (const auto& [name, value] : fields) {
        QHttpPart text;
        text.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(name));
        text.setBody(value);
        multiPart->append(text);
    }
    QNetworkRequest multipartRequest = request(url, headers);
    // The boundary named in the request's content type must be the one the multipart writes
    // between its parts.
    multipartRequest.setHeader(
        QNetworkRequest::ContentTypeHeader, QByteArray("multipart/form-data; boundary=") + multiPart->boundary());
    QNetworkReply* reply = m_manager.post(multipartRequest, multiPart);
    multiPart->setParent(reply);
    return wait(reply);
}

TestHttpClient::Reply TestHttpClient::wait(QNetworkReply* reply)
{
    // A reply that has already finished has no finished signal left to wait for, so the loop runs
    // only for one still in progress.
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    Reply result;
    // Without an HTTP answer (a connection or TLS failure) the status attribute is invalid, and
    // toInt gives 0.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    result.headers = reply->rawHeaderPairs();
    result.error = reply->error();
    result.errorString = reply->errorString();
    // deleteLater is used because the reply is still inside the signal delivery that ended the
    // loop; the deletion also frees a multipart parented to it.
    reply->deleteLater();
    return result;
}
