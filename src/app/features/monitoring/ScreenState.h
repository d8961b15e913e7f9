#pragma once

#include "backend/model/subject/ApiSubject.h"

#include <QList>
#include <QMetaType>
#include <QVariant>

#include <optional>

// What the monitoring screen shows: one subject full screen (with whether others are monitored
// too), or the grid of all of them. QML reads subjects as maps of their record's fields.
struct ScreenState {
    Q_GADGET
    Q_PROPERTY(bool isSingle READ isSingle)
    Q_PROPERTY(QVariant subject READ subjectValue)
    Q_PROPERTY(bool hasOtherSubjects MEMBER hasOtherSubjects)
    Q_PROPERTY(QVariantList subjects READ subjectsValue)
public:
    enum class Kind { SingleSubject, SubjectsGrid };

    Kind kind = Kind::SubjectsGrid;
    // The subject full screen (SingleSubject only).
    std::optional<ApiSubject> subject;
    bool hasOtherSubjects = false;
    // Every monitored subject (SubjectsGrid only).
    QList<ApiSubject> subjects;

    static ScreenState singleSubject(ApiSubject subject, bool hasOtherSubjects)
    {
        return { Kind::SingleSubject, std::move(subject), hasOtherSubjects, {} };
    }
    static ScreenState subjectsGrid(QList<ApiSubject> subjects) { return { Kind::SubjectsGrid, {}, false, std::move(subjects) }; }
    // The grid while nothing is selected and the count is not one; otherwise the selected subject
    // (or the only one) full screen.
    static ScreenState of(const QList<ApiSubject>& subjects, const std::optional<ApiSubject>& selected);

    bool isSingle() const { return kind == Kind::SingleSubject; }
    QVariant subjectValue() const;
    QVariantList subjectsValue() const;
    // A subject's record as QML reads it.
    static QVariantMap subjectMap(const ApiSubject& subject);

    bool operator==(const ScreenState&) const = default;
};
Q_DECLARE_METATYPE(ScreenState)
