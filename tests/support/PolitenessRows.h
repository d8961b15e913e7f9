#pragma once

#include <QString>
#include <QTest>

// The two orders of a station and a unit for a data-driven test: columns stationId and unitId, a row
// where the station's id sorts first (it is polite) and one where the unit's does. Ids "a<n>", "b<n>".
class PolitenessRows {
public:
    static void add(int politeStation, int impoliteStation)
    {
        QTest::addColumn<QString>("stationId");
        QTest::addColumn<QString>("unitId");
        QTest::newRow("station polite") << QStringLiteral("a%1").arg(politeStation)
                                        << QStringLiteral("b%1").arg(politeStation);
        QTest::newRow("station impolite") << QStringLiteral("b%1").arg(impoliteStation)
                                          << QStringLiteral("a%1").arg(impoliteStation);
    }
};
