#pragma once

#include "backend/model/subject/Content.h"
#include "backend/model/subject/SubjectVideoCount.h"
#include "core/BaseViewModel.h"
#include "features/records/RecordsScreenState.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class NotificationsService;
class PreferenceStore;
class SubjectsRepository;
struct FcmMessage;

// The recorded clips of the account's children: the counts per child, each child's clips page by
// page (newest upload first), the ticked clips, deletion and the links to share. Loading starts with
// the object; `open` hands it what a notification asked for.
class RecordsViewmodel : public BaseViewModel {
    Q_OBJECT
    QML_ELEMENT
    // Maps of the counts: the subject's keys plus "videoCount".
    Q_PROPERTY(QVariantList videoCounts READ videoCountsValue NOTIFY videoCountsChanged)
    // The chosen subject's count map; empty when none is chosen.
    Q_PROPERTY(QVariantMap selectedSubject READ selectedSubjectValue NOTIFY selectedSubjectChanged)
    // Subject uuid → list of clip maps loaded so far.
    Q_PROPERTY(QVariantMap videos READ videosValue NOTIFY videosChanged)
    Q_PROPERTY(QVariantList selectedVideos READ selectedVideosValue NOTIFY selectedVideosChanged)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY isLoadingMoreChanged)
    Q_PROPERTY(QString initialSubjectId READ initialSubjectId NOTIFY initialSubjectIdChanged)
    // RecordsScreenState::toVariant in the chosen language.
    Q_PROPERTY(QVariantMap screenState READ screenStateValue NOTIFY screenStateChanged)
public:
    struct Services {
        std::shared_ptr<SubjectsRepository> subjects;
        std::shared_ptr<NotificationsService> notifications;
        std::shared_ptr<PreferenceStore> preferences;

        static Services fromRegistry();
    };

    static constexpr int pageSize = 20;

    explicit RecordsViewmodel(QObject* parent = nullptr);
    RecordsViewmodel(Services services, QObject* parent = nullptr);

    const std::optional<QList<SubjectVideoCount>>& videoCounts() const { return m_videoCounts; }
    const std::optional<SubjectVideoCount>& selectedSubject() const { return m_selectedSubject; }
    const QMap<QString, QList<Content>>& videos() const { return m_videos; }
    const QList<Content>& selectedVideos() const { return m_selectedVideos; }
    bool isLoadingMore() const { return m_isLoadingMore; }
    QString initialSubjectId() const { return m_initialSubjectId.value_or(QString()); }
    // "Authorization" → "Bearer <access token>", for loading the subjects' own pictures.
    const QMap<QString, QString>& headers() const { return m_headers; }
    const RecordsScreenState& screenState() const { return m_screenState; }

    // The dialog's start: the subject to show once the counts are known and, with a video id, the
    // clip to play at once.
    Q_INVOKABLE void open(const QString& subjectId, const QString& videoId);
    // A subject uuid of the counts; empty returns to the list.
    Q_INVOKABLE void selectSubject(const QString& subjectUuid);
    // Ticks or unticks one clip of the shown subject.
    Q_INVOKABLE void changeSelected(const QString& objectUuid);
    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void loadVideo(const QString& subjectId, const QString& videoId);
    Q_INVOKABLE void deleteSelectedVideos();
    // What the share facility hands on: the ticked clips' URLs joined with ", ".
    Q_INVOKABLE QString shareSelectedVideos() const;
    // "Copy link": the shared text onto the clipboard.
    Q_INVOKABLE void copySelectedLinks() const;
    // The ticked clips as {objectUuid, url, contentType, date, time} maps, for saving them.
    Q_INVOKABLE QVariantList selectedVideoMaps() const { return selectedVideosValue(); }

Q_SIGNALS:
    void videoCountsChanged();
    void selectedSubjectChanged();
    void videosChanged();
    void selectedVideosChanged();
    void isLoadingMoreChanged();
    void initialSubjectIdChanged();
    void screenStateChanged();
    // A clip to open in the player; not replayed to late listeners.
    void videoToPlay(const QString& url);

private:
    QCoro::Task<void> loadVideoCounts();
    QCoro::Task<void> loadSubjectVideos(QString subjectUuid, bool refresh);
    QCoro::Task<void> removeSelectedVideos();
    void onFcmMessage(const FcmMessage& message);
    // The subject whose clips show: the chosen one, else the first count's.
    std::optional<SubjectVideoCount> shownSubject() const;
    void updateScreenState();
    void setLoadingMore(bool loadingMore);
    void beginLoading();
    void endLoading();
    QString languageCode() const;

    QVariantList videoCountsValue() const;
    QVariantMap selectedSubjectValue() const;
    QVariantMap videosValue() const;
    QVariantList selectedVideosValue() const;
    QVariantMap screenStateValue() const { return m_screenStateValue; }

    Services m_services;
    std::optional<QList<SubjectVideoCount>> m_videoCounts;
    std::optional<SubjectVideoCount> m_selectedSubject;
    QMap<QString, QList<Content>> m_videos;
    QList<Content> m_selectedVideos;
    bool m_isLoadingMore = false;
    std::optional<QString> m_initialSubjectId;
    QMap<QString, QString> m_headers;
    RecordsScreenState m_screenState;
    QVariantMap m_screenStateValue;

    // Paging: the pages fetched per subject (the next page's index; pages shift under new
    // uploads, so the clip count would ask for the same page again), the subjects whose last
    // further page was empty, and those whose first page failed (asked again only on a new
    // selection or a refresh).
    QHash<QString, int> m_pagesFetched;
    QSet<QString> m_exhausted;
    QSet<QString> m_failedFirstPage;
    // A page is kept only when neither its subject's list was replaced nor (for a further page)
    // another subject chosen since it was asked for.
    QHash<QString, int> m_listGeneration;
    int m_selectionGeneration = 0;
    int m_loadMoreGeneration = 0;
    int m_loadingCount = 0;
};
