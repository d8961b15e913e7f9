/*
 * Downloads clips through its own network manager, in one of two ways: into a single temporary
 * file for playback, or one clip after another into QSaveFile jobs that are committed only after
 * every clip has arrived. m_reply names the one transfer under way. Each reply's handlers check
 * that their reply is still m_reply, so an aborted or replaced transfer does nothing. busy is
 * derived from m_reply, which is why busyChanged follows each change to it. Both paths report
 * through the same progress value.
 */
#include "features/records/ClipFetcher.h"

#include "backend/http/HttpClient.h"
#include "core/ServiceRegistry.h"
#include "logging/Logger.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// A clip that stalls this long is given up.
constexpr int transferTimeoutMs = 30000;

QSslConfiguration stationSsl()
{
    // With no HttpClient registered, the platform's default TLS settings are used.
    const auto client = ServiceRegistry::instance().getIfRegistered<HttpClient>();
    return client ? client->options().ssl : QSslConfiguration::defaultConfiguration();
}

QString uniqueIn(const QDir& folder, const QString& name, const QStringList& taken)
{
    const QFileInfo info(name);
    QString candidate = name;
    // Tries "name (2).ext", then "name (3).ext" and so on, until the name is free both on disk and
    // among the names already given out in this batch. For example, two clips named a.webm, with
    // a.webm already on disk, become a (2).webm and a (3).webm.
    for (int n = 2; folder.exists(candidate) || taken.contains(candidate); ++n) {
        candidate = info.completeBaseName() + QStringLiteral(" (%1)").arg(n)
            + (info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix());
    }
    return candidate;
}

} // namespace

ClipFetcher::ClipFetcher(QObject* parent)
    : ClipFetcher(stationSsl(), parent)
{ }

ClipFetcher::ClipFetcher(QSslConfiguration ssl, QObject* parent)
    : QObject(parent)
    , m_ssl(std::move(ssl))
{
    // Redirects are followed only when they do not go from HTTPS to HTTP.
    m_manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

ClipFetcher::~ClipFetcher()
{
    // Aborting first disconnects the reply, so its handlers cannot run on a destroyed object.
    abortReply();
}

QString ClipFetcher::loggable(const QUrl& url)
{
    // Also drops any fragment and user info along with the query.
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

QNetworkReply* ClipFetcher::get(const QUrl& url)
{
    // Only the link: no backend header, no cookie.
    QNetworkRequest request(url);
    request.setSslConfiguration(m_ssl);
    request.setTransferTimeout(transferTimeoutMs);
    // Manual cookie control means cookies are neither loaded into nor saved from this request.
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    Logger::debug(LogType::http, QStringLiteral("Fetching clip ") + loggable(url));
    QNetworkReply* reply = m_manager.get(request);
    connect(reply, &QNetworkReply::downloadProgress, this,
        [this](qint64 received, qint64 total) { setProgress(total > 0 ? double(received) / double(total) : -1); });
    return reply;
}

QString ClipFetcher::refusal(QNetworkReply* reply)
{
    if (reply->error() != QNetworkReply::NoError) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // When a status code exists, it names the failure, e.g. "HTTP 403"; otherwise Qt's error
        // text does.
        return status > 0 ? QStringLiteral("HTTP %1").arg(status) : reply->errorString();
    }
    const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    // An answer without a video/ content type is refused, so an error page that came with status
    // 200 is not kept as a clip.
    if (!type.startsWith(QLatin1String("video/")))
        return QStringLiteral("not a video (%1)").arg(type.isEmpty() ? QStringLiteral("no content type") : type);
    return {};
}

void ClipFetcher::fetch(const QString& url)
{
    // Any earlier transfer and copy are dropped first, so at most one temporary file is kept at a
    // time.
    cancel();
    release();
    const QUrl link(url);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/clips");
    QDir().mkpath(folder);
    // The extension is taken from the link's path alone, so nothing from the query can end up in
    // it.
    const QString suffix = QFileInfo(link.path()).suffix();
    // QTemporaryFile makes the file readable and writable by its owner only.
    m_temporary = std::make_unique<QTemporaryFile>(
        folder + QStringLiteral("/clip-XXXXXX") + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
    if (!m_temporary->open()) {
        const QString reason = m_temporary->errorString();
        m_temporary.reset();
        Q_EMIT failed(reason);
        return;
    }
    setProgress(0);
    m_reply = get(link);
    QNetworkReply* reply = m_reply;
    // Each chunk is written as it arrives, rather than left buffered in the reply.
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (m_temporary)
            m_temporary->write(reply->readAll());
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, link] {
        reply->deleteLater();
        // A reply that is no longer m_reply was aborted or replaced, so its outcome is ignored.
        if (reply != m_reply)
            return;
        m_reply = nullptr;
        Q_EMIT busyChanged();
        const QString reason = refusal(reply);
        // A missing temporary file also counts as a failure; the reason passed on is then empty.
        if (!reason.isEmpty() || !m_temporary) {
            Logger::error(LogType::http,
                QStringLiteral("Unable to fetch clip ") + loggable(link) + QStringLiteral(": ") + reason);
            m_temporary.reset();
            Q_EMIT failed(reason);
            return;
        }
        // Bytes still buffered after the last readyRead are written before the flush.
        m_temporary->write(reply->readAll());
        m_temporary->flush();
        setProgress(1);
        // localUrl is set only here. cancel checks it to keep a finished copy.
        m_localUrl = QUrl::fromLocalFile(m_temporary->fileName());
        Q_EMIT localUrlChanged();
        Q_EMIT fetched(m_localUrl);
    });
    Q_EMIT busyChanged();
}

void ClipFetcher::save(const QVariantList& clips, const QString& folder, const QString& filePath)
{
    cancel();
    // Clearing the jobs drops their QSaveFiles without a commit, so an earlier unfinished save
    // leaves nothing behind.
    m_jobs.clear();
    m_nextJob = 0;
    const QDir target(folder);
    QStringList taken;
    for (const QVariant& each : clips) {
        const QVariantMap clip = each.toMap();
        SaveJob job;
        job.url = QUrl(clip.value(QStringLiteral("url")).toString());
        // With no folder, filePath is used as given, with no uniqueness check.
        const QString path = folder.isEmpty()
            ? filePath
            : target.filePath(uniqueIn(target, clip.value(QStringLiteral("fileName")).toString(), taken));
        job.name = QFileInfo(path).fileName();
        // Names are recorded as they are handed out, so two clips in one batch cannot get the same
        // name before either file exists.
        taken.append(job.name);
        job.file = std::make_unique<QSaveFile>(path);
        m_jobs.push_back(std::move(job));
    }
    if (m_jobs.empty())
        return;
    setProgress(0);
    startNextSave();
}

void ClipFetcher::startNextSave()
{
    if (m_nextJob >= m_jobs.size()) {
        finishSaving();
        return;
    }
    SaveJob& job = m_jobs[m_nextJob];
    // Each file is opened just before its own download. If one cannot be opened, all jobs are
    // dropped uncommitted.
    if (!job.file->open(QIODevice::WriteOnly)) {
        const QString reason = job.name + QStringLiteral(": ") + job.file->errorString();
        m_jobs.clear();
        Q_EMIT failed(reason);
        return;
    }
    m_reply = get(job.url);
    QNetworkReply* reply = m_reply;
    const size_t index = m_nextJob;
    // Each clip gets an equal share of the bar. For example, the third of four clips, half done,
    // reports 0.25 × (2 + 0.5) = 0.625.
    const double share = 1.0 / double(m_jobs.size());
    // Removes the handler that get attached, which would report only this clip's own fraction.
    disconnect(reply, &QNetworkReply::downloadProgress, this, nullptr);
    connect(reply, &QNetworkReply::downloadProgress, this, [this, index, share](qint64 received, qint64 total) {
        const double part = total > 0 ? double(received) / double(total) : 0;
        setProgress(share * (double(index) + part));
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, index] {
        // The index check covers jobs that were cleared by cancel or by a failure while this reply
        // was still delivering.
        if (index < m_jobs.size())
            m_jobs[index].file->write(reply->readAll());
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, index] {
        reply->deleteLater();
        if (reply != m_reply || index >= m_jobs.size())
            return;
        m_reply = nullptr;
        const QString reason = refusal(reply);
        if (!reason.isEmpty()) {
            Logger::error(LogType::http,
                QStringLiteral("Unable to save clip ") + loggable(m_jobs[index].url) + QStringLiteral(": ") + reason);
            const QString named = m_jobs[index].name + QStringLiteral(": ") + reason;
            m_jobs.clear();
            Q_EMIT busyChanged();
            Q_EMIT failed(named);
            return;
        }
        // The rest of the buffered data is written before the next clip starts. busyChanged is
        // left to that next start or to finishSaving.
        m_jobs[index].file->write(reply->readAll());
        ++m_nextJob;
        startNextSave();
    });
    Q_EMIT busyChanged();
}

void ClipFetcher::finishSaving()
{
    for (SaveJob& job : m_jobs) {
        // Commits in order. The first failed commit clears the jobs that remain, and they are not
        // written.
        if (!job.file->commit()) {
            const QString reason = job.name + QStringLiteral(": ") + job.file->errorString();
            m_jobs.clear();
            Q_EMIT busyChanged();
            Q_EMIT failed(reason);
            return;
        }
    }
    const int count = int(m_jobs.size());
    m_jobs.clear();
    setProgress(1);
    Q_EMIT busyChanged();
    Q_EMIT saved(count);
}

void ClipFetcher::cancel()
{
    abortReply();
    // Unsaved QSaveFiles leave nothing behind; a copy for the player is only half there.
    m_jobs.clear();
    // A finished copy, one with localUrl set, survives cancel; only release or a new fetch drops
    // it.
    if (m_temporary && m_localUrl.isEmpty())
        m_temporary.reset();
    Q_EMIT busyChanged();
}

void ClipFetcher::release()
{
    abortReply();
    m_temporary.reset();
    if (!m_localUrl.isEmpty()) {
        m_localUrl.clear();
        Q_EMIT localUrlChanged();
    }
}

void ClipFetcher::abortReply()
{
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    // Disconnecting before abort keeps the finished signal that abort raises from reaching this
    // object's handlers.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void ClipFetcher::setProgress(double progress)
{
    // An exact comparison suppresses signals when the value repeats.
    if (m_progress == progress)
        return;
    m_progress = progress;
    Q_EMIT progressChanged();
}

QString ClipFetcher::fileNameFor(
    const QString& subjectName, const QString& date, const QString& time, const QString& contentType)
{
    // Path separators, the characters Windows refuses and control characters all become '-'.
    static const QRegularExpression refused(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
    // simplified collapses whitespace, so empty date and time leave no trailing spaces: "Ann", "",
    // "" gives "Ann".
    QString base = (subjectName + QLatin1Char(' ') + date + QLatin1Char(' ') + time).simplified();
    base.replace(refused, QStringLiteral("-"));
    if (base.isEmpty())
        base = QStringLiteral("clip");
    // For example, video/mp4 gives mp4. A type unknown to the MIME database falls back to webm.
    QString suffix = QMimeDatabase().mimeTypeForName(contentType).preferredSuffix();
    if (suffix.isEmpty())
        suffix = QStringLiteral("webm");
    return base + QLatin1Char('.') + suffix;
}

QUrl ClipFetcher::defaultFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    // Falls back when there is no videos folder or it does not exist.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    return QUrl::fromLocalFile(folder);
}
