/*
 * Sends each HttpCall through QNetworkAccessManager and turns the reply into an HttpOutcome that
 * never throws. fetch merges the default headers, builds the URL and runs every interceptor's
 * onRequest. transmit then sends the call, using a TimeoutWatch to abort a stalled reply, and
 * turns the status, headers and body into a response or a failure of a known kind. Afterwards
 * fetch hands the result to each interceptor's onResponse, or to their onError chain until one of
 * them turns the failure into a success.
 */
#include "backend/http/HttpClient.h"

#include "logging/Logger.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCertificate>
#include <QTimer>

#include <qcorosignal.h>

namespace {

// Which time-out is running: connecting, sending the body, or waiting for the answer.
enum class Phase { connecting, sending, receiving };

// Watches one reply and aborts it when its current phase stays silent too long. Each call has its
// own watch, so a long upload never shortens another call's time-out.
class TimeoutWatch : public QObject {
public:
    // The watch is a child of the reply, so it is deleted along with the reply. The timer starts
    // with the connect time-out and is moved on as the reply reaches each later phase.
    TimeoutWatch(QNetworkReply* reply, const HttpClient::Options& options, std::optional<int> sendTimeoutMs)
        : QObject(reply)
        , m_reply(reply)
        , m_options(options)
        , m_sendTimeoutMs(sendTimeoutMs)
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &TimeoutWatch::expire);
        // encrypted fires only on TLS connections; on plain HTTP the connect phase ends at the
        // first upload progress or at requestSent.
        connect(reply, &QNetworkReply::encrypted, this, &TimeoutWatch::connected);
        connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
            // A progress signal with nothing sent yet does not count as the start of sending.
            if (sent > 0)
                sending();
        });
        connect(reply, &QNetworkReply::requestSent, this, &TimeoutWatch::receiving);
        connect(reply, &QNetworkReply::metaDataChanged, this, &TimeoutWatch::receiving);
        connect(reply, &QNetworkReply::downloadProgress, this, &TimeoutWatch::receiving);
        // Stopping on finished keeps a late timeout from aborting a reply that has already ended.
        connect(reply, &QNetworkReply::finished, &m_timer, &QTimer::stop);
        m_timer.start(m_options.connectTimeoutMs);
    }

    std::optional<HttpFailureKind> expired() const { return m_expired; }

private:
    void connected()
    {
        // A second encrypted signal after sending or receiving has begun must not restart the send
        // timer.
        if (m_phase == Phase::connecting)
            sending();
    }
    void sending()
    {
        // Upload progress can still arrive after the answer has started, and it must not turn the
        // receive time-out back into a send time-out.
        if (m_phase == Phase::receiving)
            return;
        m_phase = Phase::sending;
        // Without a per-call send time-out, sending has no limit at all until the first sign of an
        // answer.
        if (m_sendTimeoutMs)
            m_timer.start(*m_sendTimeoutMs);
        else
            m_timer.stop();
    }
    void receiving()
    {
        m_phase = Phase::receiving;
        // Restarting on each metadata or download signal makes this a limit on silence, not on the
        // whole download. For example, with 30000 ms a download that sends data every 10 seconds
        // never expires.
        m_timer.start(m_options.receiveTimeoutMs);
    }
    void expire()
    {
        switch (m_phase) {
        case Phase::connecting:
            m_expired = HttpFailureKind::connectionTimeout;
            break;
        case Phase::sending:
            m_expired = HttpFailureKind::sendTimeout;
            break;
        case Phase::receiving:
            m_expired = HttpFailureKind::receiveTimeout;
            break;
        }
        // Aborting ends the reply with OperationCanceledError; transmit reads m_expired first, so
        // the time-out kind is reported instead of cancel.
        m_reply->abort();
    }

    QNetworkReply* m_reply;
    const HttpClient::Options& m_options;
    std::optional<int> m_sendTimeoutMs;
    QTimer m_timer;
    Phase m_phase = Phase::connecting;
    std::optional<HttpFailureKind> m_expired;
};

// Maps Qt's network errors to failure kinds: cancel, certificate, timeout, a group of connection
// and proxy errors, and unknown for every other error.
HttpFailureKind kindOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::OperationCanceledError:
        return HttpFailureKind::cancel;
    case QNetworkReply::SslHandshakeFailedError:
        return HttpFailureKind::badCertificate;
    case QNetworkReply::TimeoutError:
        return HttpFailureKind::connectionTimeout;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return HttpFailureKind::connectionError;
    default:
        return HttpFailureKind::unknown;
    }
}

bool isJsonContentType(const QByteArray& contentType)
{
    // The check is case-insensitive and matches "application/json" as well as any "+json" suffix
    // type, with or without a charset parameter.
    const QByteArray type = contentType.toLower();
    return type.contains("application/json") || type.contains("+json");
}

// The body as the caller reads it. A JSON answer that does not parse leaves `parsed` false.
nlohmann::ordered_json dataOf(const QByteArray& body, const QByteArray& contentType, bool* parsed)
{
    *parsed = true;
    if (body.isEmpty())
        return nullptr;
    // A body that is not JSON is handed on as its text, and parsed stays true.
    if (!isJsonContentType(contentType))
        return body.toStdString();
    try {
        return nlohmann::ordered_json::parse(body.toStdString());
    } catch (const nlohmann::ordered_json::exception&) {
        *parsed = false;
        // The raw text is kept so the caller can still read it, while parsed set to false tells
        // transmit to fail the call.
        return body.toStdString();
    }
}

// Builds a form-data body with a single part. The caller owns the returned form until transmit
// makes the reply its parent.
QHttpMultiPart* multipartOf(const MultipartFile& file)
{
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    QByteArray fileName = file.fileName.toUtf8();
    // A quote inside the file name would end the quoted filename value early, so it is written as
    // %22.
    fileName.replace('"', "%22");
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
        QByteArray("form-data; name=\"") + file.field.toLatin1() + "\"; filename=\"" + fileName + '"');
    part.setHeader(QNetworkRequest::ContentTypeHeader,
        file.contentType.isEmpty() ? QByteArray("application/octet-stream") : file.contentType);
    part.setBody(file.data);
    form->append(part);
    return form;
}

} // namespace

HttpClient::HttpClient(QObject* parent)
    : HttpClient(Options {}, parent)
{ }

HttpClient::HttpClient(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    // Calls are repeated only by session renewal, never by the network layer behind our back.
    m_manager.setAutoDeleteReplies(false);
    // With HSTS off, the manager does not rewrite http URLs to https, so each URL is sent as urlOf
    // built it.
    m_manager.setStrictTransportSecurityEnabled(false);
}

HttpClient::~HttpClient() = default;

void HttpClient::addInterceptor(std::unique_ptr<HttpInterceptor> interceptor)
{
    m_interceptors.push_back(std::move(interceptor));
}

QSslConfiguration HttpClient::sslConfiguration(const QString& caFile)
{
    // Starts from the system's authorities and requires the peer's certificate to verify.
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (caFile.isEmpty())
        return ssl;
    const QList<QSslCertificate> extra = QSslCertificate::fromPath(caFile, QSsl::Pem);
    // An unreadable file or one with no PEM certificate falls back to the system's authorities
    // alone instead of failing.
    if (extra.isEmpty()) {
        Logger::error(LogType::http, QStringLiteral("Unable to read the extra CA certificate: ") + caFile);
        return ssl;
    }
    ssl.addCaCertificates(extra);
    return ssl;
}

QUrl HttpClient::urlOf(const HttpCall& call) const
{
    // A path that is already an absolute http(s) URL is used as it stands. Any other path is
    // appended to the base URL. For example, a base ending in "/" with path "users/7" and query
    // "a=1" becomes base + "users/7?a=1".
    QByteArray url = call.path.startsWith(QLatin1String("https://")) || call.path.startsWith(QLatin1String("http://"))
        ? call.path.toUtf8()
        : m_options.baseUrl.toUtf8() + call.path.toUtf8();
    if (!call.encodedQuery.isEmpty())
        url += '?' + call.encodedQuery;
    // StrictMode gives an invalid URL for text that is not properly encoded, and transmit rejects
    // that before anything is sent.
    return QUrl::fromEncoded(url, QUrl::StrictMode);
}

QCoro::Task<HttpOutcome> HttpClient::fetch(HttpCall call)
{
    RequestOptions::Headers headers = m_options.defaultHeaders;
    // The call's own headers replace defaults with the same name; headers it does not set keep
    // their default values.
    for (const auto& [name, value] : call.headers)
        setHeaderIn(headers, name, value);
    call.headers = headers;
    call.url = urlOf(call);

    // The interceptors run after the URL is built, so they see the final URL and the merged
    // headers.
    for (const auto& interceptor : m_interceptors)
        interceptor->onRequest(call);

    HttpOutcome outcome = co_await transmit(call);
    if (outcome.isSuccess()) {
        for (const auto& interceptor : m_interceptors)
            interceptor->onResponse(call, *outcome.response);
        co_return outcome;
    }
    // Each interceptor gets the outcome the previous one returned. The first one that turns it
    // into a success ends the chain, and later interceptors never see that call's failure.
    for (const auto& interceptor : m_interceptors) {
        outcome = co_await interceptor->onError(call, std::move(outcome));
        if (outcome.isSuccess())
            break;
    }
    co_return outcome;
}

QCoro::Task<HttpOutcome> HttpClient::transmit(const HttpCall& call)
{
    if (!call.url.isValid()) {
        // A call whose URL is invalid never reaches the network and ends as an unknown failure.
        co_return HttpOutcome::failed(HttpFailure { HttpFailureKind::unknown,
            QStringLiteral("Not a valid URL: ") + call.url.errorString(), std::nullopt, nullptr });
    }
    QNetworkRequest request(call.url);
    request.setSslConfiguration(m_options.ssl);
    // Redirects are followed, except for ones that would go from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    const auto* upload = std::get_if<MultipartFile>(&call.body);
    for (const auto& [name, value] : call.headers) {
        // A form upload carries its own content type with the part boundary.
        if (upload && name.compare("Content-Type", Qt::CaseInsensitive) == 0)
            continue;
        request.setRawHeader(name, value);
    }

    QNetworkReply* reply = nullptr;
    const QByteArray verb = call.method.toLatin1();
    if (upload) {
        QHttpMultiPart* form = multipartOf(*upload);
        // The form has to outlive the send, so it is parented to the reply and deleted together
        // with it.
        reply = m_manager.sendCustomRequest(request, verb, form);
        form->setParent(reply);
    } else if (const auto* bytes = std::get_if<QByteArray>(&call.body)) {
        reply = m_manager.sendCustomRequest(request, verb, *bytes);
    } else {
        reply = m_manager.sendCustomRequest(request, verb);
    }
    // The watch is created right after sending so that its connect timer covers the whole
    // connection.
    auto* watch = new TimeoutWatch(reply, m_options, call.sendTimeoutMs);
    // A reply that finished synchronously would never emit finished again, so waiting for the
    // signal then would hang.
    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);

    // deleteLater on every return path also deletes the watch and any form, because both are
    // children of the reply.
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(
        reply, [](QNetworkReply* r) { r->deleteLater(); });
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();

    // A time-out is checked first, because the abort it triggered would otherwise be read as
    // cancel by kindOf.
    if (const auto expired = watch->expired()) {
        co_return HttpOutcome::failed(HttpFailure { *expired,
            QStringLiteral("No progress within the time-out (%1)").arg(httpFailureKindName(*expired)), std::nullopt,
            nullptr });
    }
    // No HTTP status means nothing came back from the server, so the failure is classified from
    // the network error alone.
    if (!statusAttribute.isValid()) {
        co_return HttpOutcome::failed(HttpFailure { kindOf(error), reply->errorString(), std::nullopt, nullptr });
    }

    HttpResponse response;
    response.status = statusAttribute.toInt();
    for (const auto& [name, value] : reply->rawHeaderPairs())
        response.headers.append({ name, value });
    response.body = reply->readAll();
    response.url = reply->url();
    // A followed redirect shows up as a final URL that differs from the one requested.
    response.redirected = response.url != call.url;
    bool parsed = true;
    response.data = dataOf(response.body, reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), &parsed);

    if (!response.isSuccess()) {
        const QString message = QStringLiteral("The backend answered with status %1").arg(response.status);
        // A failing status keeps the whole response, so the caller can still read the backend's
        // error body.
        co_return HttpOutcome::failed(
            HttpFailure { HttpFailureKind::badResponse, message, std::move(response), nullptr });
    }
    if (!parsed) {
        // A successful status whose JSON body will not parse still fails, keeping the response and
        // its raw text.
        co_return HttpOutcome::failed(HttpFailure {
            HttpFailureKind::unknown, QStringLiteral("The answer is not valid JSON"), std::move(response), nullptr });
    }
    co_return HttpOutcome::success(std::move(response));
}
