#pragma once

#include <QList>

// A view model publishes a new list on every change, so whoever observes it sees a change.

template <typename T>
QList<T> addItem(const QList<T>& list, const T& item)
{
    QList<T> copy = list;
    copy.append(item);
    return copy;
}

// Removes the first equal item; a missing item gives an unchanged copy.
template <typename T>
QList<T> removeItem(const QList<T>& list, const T& item)
{
    QList<T> copy = list;
    copy.removeOne(item);
    return copy;
}
