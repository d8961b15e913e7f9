/*
 * Turns the records screen's state into a QVariantMap for QML. Every state carries canGoBack and a
 * kind string: "empty", "subjects" or "videos". Each kind adds only the lists it needs. Subjects
 * are converted through their own JSON, so QML sees their JSON keys. Clips become small maps whose
 * date and time are already written in the given language.
 */
#include "features/records/RecordsScreenState.h"

#include "features/records/ClipDateTime.h"

#include <QJsonDocument>
#include <QStringList>

namespace {

QVariantMap subjectMap(const ApiSubject& subject)
{
    // Round-trips through JSON, so each field that toJson writes appears in the map under its JSON
    // name.
    return QJsonDocument::fromJson(subject.toJson()).toVariant().toMap();
}

} // namespace

QVariantMap RecordsScreenState::countMap(const SubjectVideoCount& count)
{
    QVariantMap map = subjectMap(count.subjectResponseDto);
    // The count goes next to the subject's own fields; a subject field named videoCount would be
    // overwritten.
    map.insert(QStringLiteral("videoCount"), count.videoCount);
    return map;
}

QVariantMap RecordsScreenState::clipMap(const Content& clip, const QString& languageCode)
{
    const ClipDateTime when = ClipDateTime::of(clip.createdAt, languageCode);
    return {
        { QStringLiteral("objectUuid"), clip.objectUuid },
        { QStringLiteral("url"), clip.url },
        { QStringLiteral("contentType"), clip.contentType.value_or(QString()) },
        { QStringLiteral("date"), when.date },
        { QStringLiteral("time"), when.time },
    };
}

QVariantMap RecordsScreenState::toVariant(const QString& languageCode) const
{
    // canGoBack is set before the switch, so every kind carries it.
    QVariantMap map { { QStringLiteral("canGoBack"), canGoBack } };
    switch (kind) {
    case Kind::EmptyState:
        map.insert(QStringLiteral("kind"), QStringLiteral("empty"));
        break;
    case Kind::SubjectsListState: {
        map.insert(QStringLiteral("kind"), QStringLiteral("subjects"));
        QVariantList list;
        for (const SubjectVideoCount& count : subjects)
            list.append(countMap(count));
        map.insert(QStringLiteral("subjects"), list);
        break;
    }
    case Kind::SubjectVideosState: {
        map.insert(QStringLiteral("kind"), QStringLiteral("videos"));
        map.insert(QStringLiteral("subject"), subjectMap(subject));
        QVariantList clips;
        for (const Content& clip : videos)
            clips.append(clipMap(clip, languageCode));
        map.insert(QStringLiteral("videos"), clips);
        map.insert(QStringLiteral("isLoadingMore"), isLoadingMore);
        map.insert(QStringLiteral("hasMore"), hasMore);
        QStringList selectedIds;
        // Only the ids of the selected clips are passed on, so QML matches the selection by
        // objectUuid.
        for (const Content& clip : selectedVideos)
            selectedIds.append(clip.objectUuid);
        map.insert(QStringLiteral("selectedIds"), selectedIds);
        break;
    }
    }
    return map;
}
