/*
 * Compares a dotted version with 1.1.0 part by part, as whole numbers.
 */
#include "core/VersionChecker.h"

#include <QStringList>

#include <array>

bool isAtLeastVersion(const QString& version)
{
    static constexpr std::array<int, 3> minimum { 1, 1, 0 };
    const QStringList parts = version.split(QLatin1Char('.'));
    QList<int> numbers;
    for (const QString& part : parts) {
        bool ok = false;
        const int number = part.toInt(&ok, 10);
        if (!ok)
            return false;
        numbers.append(number);
    }
    for (qsizetype i = 0; i < qsizetype(minimum.size()); ++i) {
        if (i >= numbers.size())
            return false;
        if (numbers[i] < minimum[i])
            return false;
        if (numbers[i] > minimum[i])
            return true;
    }
    return true;
}
