/*
 * Keeps the recordings dialog's data: per-child clip counts, each child's clips fetched page by
 * page into m_videos, the ticked clips, and one RecordsScreenState that updateScreenState rebuilds
 * after each change and publishes as a variant map. Counts load at construction once the access
 * token is read, and again on each upload push. A subject passed to open is chosen as soon as the
 * counts contain it. Page loads carry generation numbers, so answers for a replaced list or for a
 * subject no longer shown are dropped. beginLoading and endLoading count nested loads, so the
 * loading flag stays up until the outermost one ends.
 */
#include "features/records/RecordsViewmodel.h"

#include "backend/push/FcmMessage.h"
#include "backend/push/NotificationsService.h"
#include "backend/repository/SubjectsRepository.h"
#include "backend/storage/PreferenceKeys.h"
#include "backend/storage/PreferenceStore.h"
#include "core/ServiceRegistry.h"
#include "l10n/LocalizationScope.h"
#include "logging/Logger.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStringList>

#include <algorithm>

RecordsViewmodel::Services RecordsViewmodel::Services::fromRegistry()
{
    auto& registry = ServiceRegistry::instance();
    return { registry.getShared<SubjectsRepository>(), registry.getIfRegistered<NotificationsService>(),
        registry.getShared<PreferenceStore>() };
}

RecordsViewmodel::RecordsViewmodel(QObject* parent)
    : RecordsViewmodel(Services::fromRegistry(), parent)
{ }

RecordsViewmodel::RecordsViewmodel(Services services, QObject* parent)
    : BaseViewModel(parent)
    , m_services(std::move(services))
{
    // The first page of the shown subject waits for the counts' loading to end.
    connect(this, &BaseViewModel::loadingChanged, this, &RecordsViewmodel::updateScreenState);
    runWithoutLoading([this]() -> QCoro::Task<void> {
        // A missing token still yields a header, holding only "Bearer ", and the counts load only
        // after the header is set.
        const std::optional<QString> token = co_await m_services.preferences->getString(PreferenceKeys::accessToken);
        m_headers = { { QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token.value_or(QString()) } };
        co_await loadVideoCounts();
    });
    listen(m_services.notifications.get(), &NotificationsService::fcmMessage, this,
        [this](const FcmMessage& message) { onFcmMessage(message); });
    updateScreenState();
}

void RecordsViewmodel::open(const QString& subjectId, const QString& videoId)
{
    // An empty subject id is ignored, so neither a selection nor a clip to play follows from it.
    if (isDisposed() || subjectId.isEmpty())
        return;
    // If the id is not among the counts yet, it stays pending and loadVideoCounts chooses it once
    // a count for it arrives.
    m_initialSubjectId = subjectId;
    Q_EMIT initialSubjectIdChanged();
    // The counts may be in already.
    if (m_videoCounts) {
        for (const SubjectVideoCount& count : std::as_const(*m_videoCounts)) {
            if (count.subjectResponseDto.uuid == subjectId) {
                m_initialSubjectId.reset();
                Q_EMIT initialSubjectIdChanged();
                selectSubject(subjectId);
                break;
            }
        }
    }
    // The clip is fetched and played whether or not the subject is known yet.
    if (!videoId.isEmpty())
        loadVideo(subjectId, videoId);
}

void RecordsViewmodel::onFcmMessage(const FcmMessage& message)
{
    // Only uploads matter here; the subject id is copied before the two loads start.
    if (message.kind != FcmMessage::Kind::VideoUploaded || isDisposed())
        return;
    const QString subjectId = message.subjectId;
    // Counts are reloaded for every upload, and the named subject's list is refreshed from page 0,
    // replacing what was loaded for it.
    runWithoutLoading([this]() -> QCoro::Task<void> { co_await loadVideoCounts(); });
    if (!subjectId.isEmpty())
        runWithoutLoading([this, subjectId]() -> QCoro::Task<void> { co_await loadSubjectVideos(subjectId, true); });
}

QCoro::Task<void> RecordsViewmodel::loadVideoCounts()
{
    beginLoading();
    const Result<QList<SubjectVideoCount>> counts = co_await m_services.subjects->getVideoCounts();
    if (isDisposed())
        co_return;
    if (counts.isSuccess()) {
        // On failure the previous counts stay, so a failure before any success leaves the dialog
        // in its empty state.
        m_videoCounts = *counts.value();
        // The chosen subject's count follows the new counts (its clip count changed).
        if (m_selectedSubject) {
            for (const SubjectVideoCount& count : std::as_const(*m_videoCounts)) {
                if (count.subjectResponseDto.uuid == m_selectedSubject->subjectResponseDto.uuid) {
                    m_selectedSubject = count;
                    Q_EMIT selectedSubjectChanged();
                }
            }
        }
        Q_EMIT videoCountsChanged();
        // A subject asked for by open is chosen only when the new counts contain it; otherwise it
        // stays pending for the next successful load.
        if (m_initialSubjectId) {
            const QString wanted = *m_initialSubjectId;
            const bool known = std::any_of(m_videoCounts->cbegin(), m_videoCounts->cend(),
                [&](const SubjectVideoCount& count) { return count.subjectResponseDto.uuid == wanted; });
            if (known) {
                m_initialSubjectId.reset();
                Q_EMIT initialSubjectIdChanged();
                selectSubject(wanted);
            }
        }
    } else {
        Logger::error(
            LogType::flow, QStringLiteral("Unable to load remote video counts due to: ") + counts.exceptionText());
        publishError(counts.exception());
    }
    // This rebuild runs while loading is still up, so it starts no first page; the rebuild
    // triggered after loading drops does.
    updateScreenState();
    endLoading();
}

QCoro::Task<void> RecordsViewmodel::loadSubjectVideos(QString subjectUuid, bool refresh)
{
    // With nothing loaded this is a first page even when refresh is false, which is how the
    // automatic load in updateScreenState gets page 0. Example: after the first page
    // m_pagesFetched is 1, so the next further page asks for page 1, and on success the count
    // becomes 2.
    const int loaded = int(m_videos.value(subjectUuid).size());
    const bool furtherPage = !refresh && loaded > 0;
    const int page = furtherPage ? m_pagesFetched.value(subjectUuid, 1) : 0;
    if (!furtherPage) {
        // A refresh replaces the list: whatever page of the old list is still under way is dropped.
        ++m_listGeneration[subjectUuid];
        m_failedFirstPage.remove(subjectUuid);
    }
    // These snapshots let the answer be checked later: a refresh or another subject chosen while
    // the request is out changes them.
    const int listGeneration = m_listGeneration.value(subjectUuid);
    const int selectionGeneration = m_selectionGeneration;
    // Each further page takes a new load-more number so that only the latest one clears
    // isLoadingMore; a first page uses the shared loading counter instead.
    const int loadMoreGeneration = furtherPage ? ++m_loadMoreGeneration : m_loadMoreGeneration;
    if (furtherPage)
        setLoadingMore(true);
    else
        beginLoading();

    const Result<QList<Content>> clips = co_await m_services.subjects->getSubjectVideos(subjectUuid, page);
    if (isDisposed())
        co_return;
    // Example: a further page for A is out and the user picks B. selectSubject bumps both the
    // selection and load-more numbers, so A's page is not appended and does not touch
    // isLoadingMore, which B may now be using. A first page ignores selection changes and still
    // fills A's list.
    const bool current = m_listGeneration.value(subjectUuid) == listGeneration
        && (!furtherPage || m_selectionGeneration == selectionGeneration);
    // A failed further page is not marked, so loadMore may ask again. A failed first page of a
    // current list blocks the automatic retry in updateScreenState. The error is published even
    // when the answer is stale.
    if (!clips.isSuccess()) {
        Logger::error(LogType::flow, QStringLiteral("Unable to load subject videos due to: ") + clips.exceptionText());
        publishError(clips.exception());
        if (!furtherPage && current)
            m_failedFirstPage.insert(subjectUuid);
    } else if (current) {
        // A first page, or a further page for a subject with no list held, replaces the list and
        // resets paging to one fetched page.
        if (!furtherPage || !m_videos.contains(subjectUuid)) {
            m_videos.insert(subjectUuid, *clips.value());
            m_pagesFetched.insert(subjectUuid, 1);
            m_exhausted.remove(subjectUuid);
        } else {
            // Pages shift when clips arrive meanwhile: a clip already listed is not listed twice.
            QList<Content>& list = m_videos[subjectUuid];
            QSet<QString> listed;
            for (const Content& clip : std::as_const(list))
                listed.insert(clip.objectUuid);
            for (const Content& clip : *clips.value()) {
                if (!listed.contains(clip.objectUuid))
                    list.append(clip);
            }
            m_pagesFetched.insert(subjectUuid, page + 1);
            // An empty further page ends paging for the subject even when its count promises more;
            // a page made only of duplicates still advances the page index without ending paging.
            if (clips.value()->isEmpty())
                m_exhausted.insert(subjectUuid);
        }
        Q_EMIT videosChanged();
    }
    // Both branches rebuild the screen state, but only the path that began a load ends it, which
    // keeps the loading counter balanced.
    if (furtherPage) {
        if (m_loadMoreGeneration == loadMoreGeneration)
            setLoadingMore(false);
        updateScreenState();
    } else {
        updateScreenState();
        endLoading();
    }
}

void RecordsViewmodel::loadMore()
{
    // Ignored while a further page is out, and unless the videos screen is showing with hasMore
    // set, so no request goes past the end.
    if (isDisposed() || m_isLoadingMore)
        return;
    const std::optional<SubjectVideoCount> shown = shownSubject();
    if (!shown || m_screenState.kind != RecordsScreenState::Kind::SubjectVideosState || !m_screenState.hasMore)
        return;
    const QString subjectUuid = shown->subjectResponseDto.uuid;
    runWithoutLoading([this, subjectUuid]() -> QCoro::Task<void> { co_await loadSubjectVideos(subjectUuid, false); });
}

void RecordsViewmodel::selectSubject(const QString& subjectUuid)
{
    if (isDisposed())
        return;
    std::optional<SubjectVideoCount> chosen;
    // Without counts nothing matches and the selection is cleared, which returns to the list when
    // several subjects have clips; with duplicate uuids the last match wins.
    for (const SubjectVideoCount& count : m_videoCounts.value_or(QList<SubjectVideoCount> {})) {
        if (count.subjectResponseDto.uuid == subjectUuid)
            chosen = count;
    }
    // A further page of the subject shown before is of no use now.
    ++m_selectionGeneration;
    ++m_loadMoreGeneration;
    // Clearing the failed mark lets updateScreenState retry the first page. Ticks are dropped on
    // every selection, even when the same subject is chosen again.
    if (chosen)
        m_failedFirstPage.remove(subjectUuid);
    m_selectedSubject = chosen;
    m_selectedVideos.clear();
    Q_EMIT selectedSubjectChanged();
    Q_EMIT selectedVideosChanged();
    // Any further page of the previous subject no longer counts, so its spinner is cleared here.
    setLoadingMore(false);
    updateScreenState();
}

void RecordsViewmodel::changeSelected(const QString& objectUuid)
{
    if (isDisposed())
        return;
    // Unticking works for any ticked clip. Ticking accepts only a clip in the shown subject's
    // loaded list; an unknown uuid changes nothing and emits nothing.
    const auto ticked = std::find_if(m_selectedVideos.begin(), m_selectedVideos.end(),
        [&](const Content& clip) { return clip.objectUuid == objectUuid; });
    if (ticked != m_selectedVideos.end()) {
        m_selectedVideos.erase(ticked);
    } else {
        const std::optional<SubjectVideoCount> shown = shownSubject();
        if (!shown)
            return;
        const QList<Content> clips = m_videos.value(shown->subjectResponseDto.uuid);
        const auto found = std::find_if(
            clips.cbegin(), clips.cend(), [&](const Content& clip) { return clip.objectUuid == objectUuid; });
        if (found == clips.cend())
            return;
        m_selectedVideos.append(*found);
    }
    Q_EMIT selectedVideosChanged();
    updateScreenState();
}

void RecordsViewmodel::loadVideo(const QString& subjectId, const QString& videoId)
{
    if (isDisposed())
        return;
    // Shares the loading counter, so loading shows while the clip is fetched; success only emits
    // videoToPlay with the clip's URL.
    runWithoutLoading([this, subjectId, videoId]() -> QCoro::Task<void> {
        beginLoading();
        const Result<Content> clip = co_await m_services.subjects->getVideo(subjectId, videoId);
        if (isDisposed())
            co_return;
        if (clip.isSuccess()) {
            Q_EMIT videoToPlay(clip.value()->url);
        } else {
            Logger::error(
                LogType::flow, QStringLiteral("Unable to load video to open s due to: ") + clip.exceptionText());
            publishError(clip.exception());
        }
        endLoading();
    });
}

void RecordsViewmodel::deleteSelectedVideos()
{
    // Nothing ticked means no request.
    if (isDisposed() || m_selectedVideos.isEmpty())
        return;
    runWithoutLoading([this]() -> QCoro::Task<void> { co_await removeSelectedVideos(); });
}

QCoro::Task<void> RecordsViewmodel::removeSelectedVideos()
{
    beginLoading();
    // The uuids are collected before the await, so ticks changed meanwhile do not alter what is
    // deleted.
    QStringList uuids;
    for (const Content& clip : std::as_const(m_selectedVideos))
        uuids.append(clip.objectUuid);
    const Result<void> deleted = co_await m_services.subjects->deleteVideos(uuids);
    if (isDisposed())
        co_return;
    if (deleted.isSuccess()) {
        // The subject is taken before the counts reload, so the refresh targets the list that was
        // on screen at deletion even if the first count changes.
        const std::optional<SubjectVideoCount> shown = shownSubject();
        // The nested loads begin and end their own loading inside this one, so loading stays up
        // until the ticks are cleared.
        co_await loadVideoCounts();
        if (isDisposed())
            co_return;
        if (shown)
            co_await loadSubjectVideos(shown->subjectResponseDto.uuid, true);
        if (isDisposed())
            co_return;
        m_selectedVideos.clear();
        Q_EMIT selectedVideosChanged();
    } else {
        // Nothing is taken off the list and the ticks stay, so the user may try again.
        Logger::error(
            LogType::flow, QStringLiteral("Unable to delete selected videos due to: ") + deleted.exceptionText());
        publishError(deleted.exception());
    }
    updateScreenState();
    endLoading();
}

QString RecordsViewmodel::shareSelectedVideos() const
{
    // Example: two ticked clips with URLs u1 and u2 give "u1, u2"; none ticked gives an empty
    // string.
    QStringList urls;
    for (const Content& clip : m_selectedVideos)
        urls.append(clip.url);
    return urls.join(QStringLiteral(", "));
}

void RecordsViewmodel::copySelectedLinks() const
{
    // Without a clipboard nothing happens.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(shareSelectedVideos());
}

std::optional<SubjectVideoCount> RecordsViewmodel::shownSubject() const
{
    // With none chosen, the first count is shown, which is how a single child with clips goes
    // straight to its clips.
    if (m_selectedSubject)
        return m_selectedSubject;
    if (m_videoCounts && !m_videoCounts->isEmpty())
        return m_videoCounts->first();
    return std::nullopt;
}

void RecordsViewmodel::updateScreenState()
{
    if (isDisposed())
        return;
    RecordsScreenState state;
    // No counts, or an empty list, gives the empty state; several counts and no choice give the
    // list; anything else shows one subject's clips.
    if (!m_videoCounts || m_videoCounts->isEmpty()) {
        state = RecordsScreenState::empty();
    } else if (m_videoCounts->size() > 1 && !m_selectedSubject) {
        state.kind = RecordsScreenState::Kind::SubjectsListState;
        state.subjects = *m_videoCounts;
    } else {
        // The counts are non-empty in this branch, so shownSubject has a value.
        const SubjectVideoCount shown = *shownSubject();
        const QString uuid = shown.subjectResponseDto.uuid;
        state.kind = RecordsScreenState::Kind::SubjectVideosState;
        state.subject = shown.subjectResponseDto;
        state.videos = m_videos.value(uuid);
        state.isLoadingMore = m_isLoadingMore;
        // Example: a count of 45 with 40 loaded gives hasMore; at 45 loaded, or after an empty
        // further page, it is false.
        state.hasMore = !m_exhausted.contains(uuid) && state.videos.size() < shown.videoCount;
        state.selectedVideos = m_selectedVideos;
        // Back leads to the list only when there is one: a child chosen by a notification while
        // it is the only one with clips has nowhere to go back to.
        state.canGoBack = m_selectedSubject.has_value() && m_videoCounts->size() > 1;
        // A failed first page is asked again only on a new selection or a refresh, never at every
        // change of state (each failure would show another error dialog).
        if (!m_videos.contains(uuid) && !loading() && !m_failedFirstPage.contains(uuid))
            runWithoutLoading([this, uuid]() -> QCoro::Task<void> { co_await loadSubjectVideos(uuid, false); });
    }
    // The default m_screenState already equals the empty state, so the isEmpty check makes the
    // first call publish the variant anyway; after that, an unchanged state emits nothing.
    if (state == m_screenState && !m_screenStateValue.isEmpty())
        return;
    m_screenState = state;
    m_screenStateValue = m_screenState.toVariant(languageCode());
    Q_EMIT screenStateChanged();
}

void RecordsViewmodel::setLoadingMore(bool loadingMore)
{
    if (m_isLoadingMore == loadingMore)
        return;
    m_isLoadingMore = loadingMore;
    Q_EMIT isLoadingMoreChanged();
    updateScreenState();
}

void RecordsViewmodel::beginLoading()
{
    // Only the 0→1 and 1→0 steps change the shared loading flag, so nested loads such as a
    // deletion with its two reloads show one loading span.
    if (m_loadingCount++ == 0)
        setLoading(true);
}

void RecordsViewmodel::endLoading()
{
    if (--m_loadingCount == 0)
        setLoading(false);
}

QString RecordsViewmodel::languageCode() const
{
    const auto scope = ServiceRegistry::instance().getIfRegistered<LocalizationScope>();
    // Without a localization scope, dates and times are formatted for English.
    return scope ? scope->languageCode() : QStringLiteral("en");
}

QVariantList RecordsViewmodel::videoCountsValue() const
{
    QVariantList list;
    for (const SubjectVideoCount& count : m_videoCounts.value_or(QList<SubjectVideoCount> {}))
        list.append(RecordsScreenState::countMap(count));
    return list;
}

QVariantMap RecordsViewmodel::selectedSubjectValue() const
{
    return m_selectedSubject ? RecordsScreenState::countMap(*m_selectedSubject) : QVariantMap {};
}

QVariantMap RecordsViewmodel::videosValue() const
{
    const QString language = languageCode();
    QVariantMap map;
    // Every subject's loaded list is included, keyed by uuid, not only the shown one.
    for (auto it = m_videos.cbegin(); it != m_videos.cend(); ++it) {
        QVariantList clips;
        for (const Content& clip : it.value())
            clips.append(RecordsScreenState::clipMap(clip, language));
        map.insert(it.key(), clips);
    }
    return map;
}

QVariantList RecordsViewmodel::selectedVideosValue() const
{
    const QString language = languageCode();
    QVariantList list;
    for (const Content& clip : m_selectedVideos)
        list.append(RecordsScreenState::clipMap(clip, language));
    return list;
}
