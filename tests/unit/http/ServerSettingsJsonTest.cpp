/*
 * Checks that server settings parsed from JSON are written back in a fixed key order, and that the
 * ICE server list is built from them. Each data row is parsed with fromMap, written back with
 * toMap, and the dump is compared with a golden string byte for byte. Because nlohmann
 * ordered_json keeps insertion order, the dump shows exactly the order in which toMap writes its
 * keys.
 */
#include "backend/model/server/IceServers.h"
#include "backend/model/server/Server.h"
#include "backend/model/server/ServerSettingsResponse.h"

#include <QtTest>

using Json = nlohmann::ordered_json;

class ServerSettingsJsonTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void encodesInWireOrder_data();
    void encodesInWireOrder();
    void iceServers();
};

void ServerSettingsJsonTest::encodesInWireOrder_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("golden");
    // The input shuffles its keys and adds an unknown "x". The golden output lists keys
    // alphabetically at both levels and has no "x", so unknown keys are dropped.
    QTest::newRow("full")
        << QByteArray(
               R"({"turnServers":[{"wssPort":443,"wssPath":"/mqtt","user":"u","sslPort":8883,"port":1883,"password":"p","hostname":"h"}],"stunServers":[],"x":1,"mqttServer":{"hostname":"m","port":1,"user":"mu"}})")
        << QByteArray(
               R"({"mqttServer":{"hostname":"m","port":1,"user":"mu"},"stunServers":[],"turnServers":[{"hostname":"h","password":"p","port":1883,"sslPort":8883,"user":"u","wssPath":"/mqtt","wssPort":443}]})");
    QTest::newRow("empty") << QByteArray("{}") << QByteArray("{}");
}

void ServerSettingsJsonTest::encodesInWireOrder()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, golden);
    const auto settings = ServerSettingsResponse::fromMap(Json::parse(input.toStdString()));
    QCOMPARE(QByteArray::fromStdString(settings.toMap().dump()), golden);
}

void ServerSettingsJsonTest::iceServers()
{
    QVERIFY(allIceServers(ServerSettingsResponse::fromMap(Json::object())).isEmpty());
    // Turn servers come first in the input, but the expected list puts stun first. The
    // "mqttServers" entry contributes nothing to the ICE list.
    const auto settings = ServerSettingsResponse::fromMap(Json::parse(
        R"({"turnServers":[{"hostname":"t1","port":3478,"user":"tu","password":"tp"}],)"
        R"("stunServers":[{"hostname":"s1","port":3478,"user":"su"}],"mqttServers":[{"hostname":"m","port":1,"user":"u"}]})"));
    const QList<QVariantMap> ice = allIceServers(settings);
    QCOMPARE(ice.size(), 2);
    // The URL holds only the scheme and hostname, without the port, and a stun server without a
    // password gets an empty credential.
    QCOMPARE(ice[0], (QVariantMap { { "urls", "stun:s1" }, { "username", "su" }, { "credential", "" } }));
    QCOMPARE(ice[1], (QVariantMap { { "urls", "turn:t1" }, { "username", "tu" }, { "credential", "tp" } }));
}

QTEST_GUILESS_MAIN(ServerSettingsJsonTest)
#include "ServerSettingsJsonTest.moc"
