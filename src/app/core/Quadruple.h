#pragma once

#include <QDebug>
#include <QString>

// Four values combined into one, for screens that observe several values as one.
template <typename A, typename B, typename C, typename D>
struct Quadruple {
    A first;
    B second;
    C third;
    D fourth;

    bool operator==(const Quadruple&) const = default;

    QString toString() const
    {
        QString text;
        QDebug(&text).noquote().nospace() << "Quadruple[" << first << ", " << second << ", " << third << ", "
                                          << fourth << "]";
        return text;
    }
};
