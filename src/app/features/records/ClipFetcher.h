#pragma once

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QString>
#include <QTemporaryFile>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QNetworkReply;

// Fetches clips from their signed links with the station's TLS settings and nothing else: the link
// is its own credential, so no backend header (least of all the bearer token) goes to the storage
// host. `fetch` fills a private temporary file (0600, in the cache folder) for the player, removed
// on `release`, on a new fetch, on `cancel` and when the object goes; `save` writes ticked clips to
// the user's files through QSaveFile, all or nothing. The logs get the links without their query
// (the signature).
class ClipFetcher : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // 0 to 1; negative while the size is not known yet.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The fetched copy (a file URL); empty until a fetch completes.
    Q_PROPERTY(QUrl localUrl READ localUrl NOTIFY localUrlChanged)
public:
    explicit ClipFetcher(QObject* parent = nullptr);
    ClipFetcher(QSslConfiguration ssl, QObject* parent = nullptr);
    ~ClipFetcher() override;

    double progress() const { return m_progress; }
    bool busy() const { return !m_reply.isNull(); }
    QUrl localUrl() const { return m_localUrl; }
    // The temporary copy's path, empty when none is kept.
    QString localPath() const { return m_temporary ? m_temporary->fileName() : QString(); }

    // Fetches the clip for playing; `fetched` with the local copy, or `failed` with the reason.
    Q_INVOKABLE void fetch(const QString& url);
    // Saves clips ({url, fileName} maps) into `folder`, or the one clip to `filePath` when
    // `folder` is empty; `saved` with the number written, or `failed` naming the clip. Nothing is
    // written unless every clip arrived.
    Q_INVOKABLE void save(const QVariantList& clips, const QString& folder, const QString& filePath);
    // Stops what is under way; nothing of it is kept.
    Q_INVOKABLE void cancel();
    // The player is done with the copy.
    Q_INVOKABLE void release();

    // "<name> <date> <time>.<extension from the content type>", without characters that file
    // systems refuse.
    Q_INVOKABLE static QString fileNameFor(
        const QString& subjectName, const QString& date, const QString& time, const QString& contentType);
    // Where "Save as…" starts: the user's videos folder, else the home folder (a file URL).
    Q_INVOKABLE static QUrl defaultFolder();
    // The link as it may be logged: without its query.
    static QString loggable(const QUrl& url);

Q_SIGNALS:
    void progressChanged();
    void busyChanged();
    void localUrlChanged();
    void fetched(const QUrl& localUrl);
    void saved(int count);
    // The reason, naming the clip ("<file name>: <reason>") when saving.
    void failed(const QString& reason);

private:
    struct SaveJob {
        QUrl url;
        QString name;
        std::unique_ptr<QSaveFile> file;
    };

    QNetworkReply* get(const QUrl& url);
    // Empty when the answer is a video; else why not.
    static QString refusal(QNetworkReply* reply);
    void startNextSave();
    void finishSaving();
    void abortReply();
    void setProgress(double progress);

    QSslConfiguration m_ssl;
    QNetworkAccessManager m_manager;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QTemporaryFile> m_temporary;
    QUrl m_localUrl;
    double m_progress = 0;
    std::vector<SaveJob> m_jobs;
    size_t m_nextJob = 0;
};
