#pragma once

#include "backend/model/subject/ApiSubject.h"
#include "backend/model/subject/Content.h"
#include "backend/model/subject/SubjectVideoCount.h"

#include <QList>
#include <QVariantMap>

// What the recordings dialog shows: nothing recorded yet, the children that have clips, or one
// child's clips. `canGoBack` says whether back returns to the list instead of closing.
struct RecordsScreenState {
    enum class Kind { EmptyState, SubjectsListState, SubjectVideosState };

    Kind kind = Kind::EmptyState;
    bool canGoBack = false;
    // SubjectsListState
    QList<SubjectVideoCount> subjects;
    // SubjectVideosState
    ApiSubject subject;
    QList<Content> videos;
    bool isLoadingMore = false;
    bool hasMore = false;
    QList<Content> selectedVideos;

    static RecordsScreenState empty() { return {}; }

    // For the dialog: "kind" ("empty", "subjects", "videos"), "canGoBack", and per kind "subjects"
    // (maps of the counts), or "subject", "videos" (clip maps with "date" and "time" in the
    // language), "isLoadingMore", "hasMore", "selectedIds".
    QVariantMap toVariant(const QString& languageCode) const;

    // The maps the dialog reads: a count (the subject's keys plus "videoCount"), a clip
    // ("objectUuid", "url", "contentType", "date", "time").
    static QVariantMap countMap(const SubjectVideoCount& count);
    static QVariantMap clipMap(const Content& clip, const QString& languageCode);

    bool operator==(const RecordsScreenState&) const = default;
};
