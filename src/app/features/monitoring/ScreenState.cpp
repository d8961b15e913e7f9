/*
 * Picks full screen or grid and turns subject records into QML maps. A selection always wins;
 * otherwise exactly one subject goes full screen.
 */
#include "features/monitoring/ScreenState.h"

#include <QJsonDocument>

ScreenState ScreenState::of(const QList<ApiSubject>& subjects, const std::optional<ApiSubject>& selected)
{
    // No subjects and no selection give an empty grid, so first() is reached only when there is
    // exactly one subject.
    if (!selected && subjects.size() != 1)
        return subjectsGrid(subjects);
    return singleSubject(selected ? *selected : subjects.first(), subjects.size() > 1);
}

QVariantMap ScreenState::subjectMap(const ApiSubject& subject)
{
    return QJsonDocument::fromJson(subject.toJson()).toVariant().toMap();
}

QVariant ScreenState::subjectValue() const
{
    return subject ? QVariant(subjectMap(*subject)) : QVariant();
}

QVariantList ScreenState::subjectsValue() const
{
    QVariantList list;
    for (const ApiSubject& each : subjects)
        list.append(subjectMap(each));
    return list;
}
