#pragma once

#include <QDebug>
#include <QString>

// Two values combined into one, for screens that observe several values as one.
template <typename A, typename B>
struct Pair {
    A first;
    B second;

    bool operator==(const Pair&) const = default;

    QString toString() const
    {
        QString text;
        QDebug(&text).noquote().nospace() << "Pair[" << first << ", " << second << "]";
        return text;
    }
};
