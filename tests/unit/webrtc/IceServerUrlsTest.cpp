#include "media/IceServerUrls.h"

#include <QtTest>

class IceServerUrlsTest : public QObject {
    Q_OBJECT
private:
    static QVariantMap entry(const QString& urls, const QString& user = {}, const QString& credential = {})
    {
        return { { QStringLiteral("urls"), urls }, { QStringLiteral("username"), user },
            { QStringLiteral("credential"), credential } };
    }

private Q_SLOTS:
    void convertsEntries_data()
    {
        QTest::addColumn<QList<QVariantMap>>("entries");
        QTest::addColumn<QString>("stun");
        QTest::addColumn<QStringList>("turn");
        QTest::newRow("none") << QList<QVariantMap> {} << QString() << QStringList {};
        QTest::newRow("stun with port") << QList<QVariantMap> { entry("stun:stun.example.org:19302") }
                                        << "stun://stun.example.org:19302" << QStringList {};
        QTest::newRow("stun without port gets 3478") << QList<QVariantMap> { entry("stun:stun.example.org") }
                                                     << "stun://stun.example.org:3478" << QStringList {};
        QTest::newRow("only the first stun server")
            << QList<QVariantMap> { entry("stun:a.example.org:1"), entry("stun:b.example.org:2") }
            << "stun://a.example.org:1" << QStringList {};
        QTest::newRow("turn credentials percent-encoded")
            << QList<QVariantMap> { entry("turn:turn.example.org:3478", "us@er", "p:a/ss w%") } << QString()
            << QStringList { "turn://us%40er:p%3Aa%2Fss%20w%25@turn.example.org:3478" };
        QTest::newRow("stun then turns") << QList<QVariantMap> { entry("stun:s.example.org:3478"),
            entry("turn:t1.example.org", "u", "p"), entry("turn:t2.example.org:5349", "v", "q") }
                                         << "stun://s.example.org:3478"
                                         << QStringList { "turn://u:p@t1.example.org:3478",
                                                "turn://v:q@t2.example.org:5349" };
        QList<QVariantMap> seven;
        for (int i = 1; i <= 7; ++i)
            seven.append(entry(QStringLiteral("turn:t%1.example.org:1").arg(i), "u", "p"));
        QStringList firstSix;
        for (int i = 1; i <= 6; ++i)
            firstSix.append(QStringLiteral("turn://u:p@t%1.example.org:1").arg(i));
        QTest::newRow("only the first six entries") << seven << QString() << firstSix;
    }
    void convertsEntries()
    {
        QFETCH(QList<QVariantMap>, entries);
        QFETCH(QString, stun);
        QFETCH(QStringList, turn);
        const IceServerUrls urls = IceServerUrls::fromEntries(entries);
        QCOMPARE(urls.stunServer.value_or(QString()), stun);
        QCOMPARE(urls.turnServers, turn);
    }
};

QTEST_GUILESS_MAIN(IceServerUrlsTest)
#include "IceServerUrlsTest.moc"
