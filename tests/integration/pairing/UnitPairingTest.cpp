/*
 * Runs two camera unit processes against one account stack and checks that they pair the way two
 * phones would. The producer registers, shows a code and answers every pairing request with the
 * answer given on its command line. The consumer enters a code and ends when it is not paired.
 * Each step is read from a unit's event list through `first`, which waits for the named event. A
 * third client on the account's pairing topic records the exchanged envelopes so their order and
 * shape can be checked.
 */
#include "AccountStack.h"
#include "CameraUnitProcess.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {
using Event = CameraUnitProcess::Event;

const QString kProducerName = QStringLiteral("Parent phone");
const QString kConsumerName = QStringLiteral("Nursery phone");

std::string text(const QString& value)
{
    return value.toStdString();
}
} // namespace

// Two simulated camera units pair with each other as two phones would: one hands out a code (the
// producer), the other enters it (the consumer); they meet on the account's pairing topic.
class UnitPairingTest : public QObject {
    Q_OBJECT
private:
    AccountStack m_stack;

    // Both roles share the account's unit arguments from the stack; only the appended pairing
    // options differ.
    std::unique_ptr<CameraUnitProcess> startUnit(const QString& name, const QStringList& pairing) const
    {
        return std::make_unique<CameraUnitProcess>(m_stack.unitArguments(name) + pairing);
    }
    std::unique_ptr<CameraUnitProcess> startProducer(const QString& answer) const
    {
        return startUnit(kProducerName,
            { QStringLiteral("--pairing-role"), QStringLiteral("producer"), QStringLiteral("--pairing-answer"),
                answer });
    }
    std::unique_ptr<CameraUnitProcess> startConsumer(const QString& code) const
    {
        return startUnit(kConsumerName,
            { QStringLiteral("--pairing-role"), QStringLiteral("consumer"), QStringLiteral("--pairing-code"), code });
    }
    // The first event of that name (waiting for it), or null.
    static Event first(CameraUnitProcess& unit, const char* name)
    {
        // A timeout returns a null event, and `field` on it yields an empty string, so the check
        // that follows fails instead of crashing.
        if (!unit.waitForEvent(name))
            return Event();
        const auto& all = unit.events();
        // Events accumulate in arrival order, so this returns the earliest matching event even
        // when several have arrived.
        return *std::find_if(all.begin(), all.end(), CameraUnitProcess::named(name));
    }
    // A missing key reads as an empty string, which the tests treat as a failure through their
    // isEmpty or equality checks.
    static QString field(const Event& event, const char* key) { return QString::fromStdString(event.value(key, "")); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(
            QFileInfo::exists(CameraUnitProcess::executablePath()), qPrintable(CameraUnitProcess::executablePath()));
        QString error;
        // The stack must be running before any test starts a unit, because each unit gets its
        // arguments from it.
        QVERIFY2(m_stack.start(&error), qPrintable(error));
    }
    void cleanupTestCase() { QVERIFY(m_stack.stop()); }

    void acceptedUnitsArePairedAndRunAsUnits()
    {
        auto producer = startProducer(QStringLiteral("accept"));
        const Event produced = first(*producer, "registered");
        const QString producerId = field(produced, "deviceId");
        const QString groupId = field(produced, "groupId");
        QVERIFY(!producerId.isEmpty() && !groupId.isEmpty());
        const Event shown = first(*producer, "pairingCode");
        QCOMPARE(field(shown, "groupId"), groupId);
        const QString code = field(shown, "code");
        // The producer's code is expected to have exactly 5 characters.
        QCOMPARE(code.size(), 5);

        // What the account's pairing topic carries, seen by a third client.
        const QString topic = QStringLiteral("wimsy3/%1/pairing").arg(groupId);
        // The subscriber is started and confirmed before the consumer starts, so the consumer's
        // first request cannot reach the topic before anyone listens.
        auto subscriber = m_stack.broker().startSubscriber(topic, 3);
        QVERIFY(MosquittoProcess::waitForSubscribed(*subscriber));

        auto consumer = startConsumer(code);
        const Event joined = first(*consumer, "registered");
        const QString consumerId = field(joined, "deviceId");
        QCOMPARE(field(joined, "groupId"), groupId);

        const Event pairedConsumer = first(*consumer, "paired");
        QCOMPARE(field(pairedConsumer, "peer"), producerId);
        const Event pairedProducer = first(*producer, "paired");
        QCOMPARE(field(pairedProducer, "peer"), consumerId);
        const Event request = first(*producer, "pairingRequest");
        QCOMPARE(field(request, "peer"), consumerId);
        QCOMPARE(field(request, "deviceName"), kConsumerName);
        // Exactly one request is expected, so a repeated request from the consumer would fail
        // here.
        QCOMPARE(producer->count(CameraUnitProcess::named("pairingRequest")), 1);

        // Both now run as units of the account; the producer's code has gone.
        QVERIFY(consumer->waitForEvent("ready"));
        QVERIFY(producer->waitForEvent("ready"));
        // Consuming the same code again after pairing must be refused, which shows the producer's
        // code was used up by the pairing.
        const auto consumed = m_stack.control().post(m_stack.backend().apiUrl(QStringLiteral("pairing_codes/consume")),
            QJsonDocument(
                QJsonObject { { QStringLiteral("deviceUUID"), consumerId }, { QStringLiteral("code"), code } })
                .toJson(),
            TestHttpClient::apiKey(m_stack.backend().apiKey()));
        QCOMPARE(consumed.status, 404);
        QCOMPARE(consumed.json().object().value(QStringLiteral("errorCode")).toInt(), 21);

        // Request, response and acknowledgement, each an envelope with its data first.
        const auto received = MosquittoProcess::waitForPayloads(*subscriber);
        QCOMPARE(received.size(), 3);
        const QList<std::tuple<QString, const char*, nlohmann::ordered_json>> expected {
            { consumerId, "request",
                { { "deviceName", text(kConsumerName) }, { "version", "1.3" }, { "platform", "android" } } },
            { producerId, "response",
                { { "deviceName", text(kProducerName) }, { "version", "1.3" }, { "platform", "android" },
                    { "accepted", true } } },
            { consumerId, "responseack", nullptr },
        };
        for (qsizetype i = 0; i < received.size(); ++i) {
            const auto& [sender, subtype, data] = expected[i];
            QCOMPARE(received[i].topic, topic);
            // The parse does not throw (`false`), so a malformed payload becomes a discarded value
            // and fails the is_object check with the payload printed.
            const auto envelope = nlohmann::ordered_json::parse(received[i].payload.toStdString(), nullptr, false);
            QVERIFY2(envelope.is_object(), received[i].payload.constData());
            std::vector<std::string> keys;
            for (const auto& item : envelope.items())
                keys.push_back(item.key());
            // ordered_json keeps keys in their written order, so this compares the envelope's
            // exact key order; the responseack carries no data, so its envelope starts at
            // "sender".
            const std::vector<std::string> order = data.is_null()
                ? std::vector<std::string> { "sender", "timestamp", "type", "subtype" }
                : std::vector<std::string> { "data", "sender", "timestamp", "type", "subtype" };
            QVERIFY2(keys == order, received[i].payload.constData());
            QCOMPARE(envelope.at("sender").get<std::string>(), text(sender));
            QVERIFY(envelope.at("timestamp").is_number_integer());
            QCOMPARE(envelope.at("type").get<std::string>(), std::string("pairing"));
            QCOMPARE(envelope.at("subtype").get<std::string>(), std::string(subtype));
            if (!data.is_null())
                QVERIFY2(envelope.at("data") == data, received[i].payload.constData());
        }
    }

    void consumerThatIsNotPairedEnds_data()
    {
        QTest::addColumn<bool>("rightCode");
        QTest::addColumn<QString>("event");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("exitCode");
        // In the declined row the right code reaches a producer that declines; that event carries
        // no status, so `value("status", 0)` reads 0. In the wrong-code row the event carries 404,
        // and the exit codes are 4 and 3.
        QTest::newRow("declined") << true << "pairingDeclined" << 0 << 4;
        QTest::newRow("wrong code") << false << "pairingFailed" << 404 << 3;
    }
    void consumerThatIsNotPairedEnds()
    {
        QFETCH(bool, rightCode);
        QFETCH(QString, event);
        QFETCH(int, status);
        QFETCH(int, exitCode);
        auto producer = startProducer(QStringLiteral("decline"));
        const QString code = field(first(*producer, "pairingCode"), "code");
        QVERIFY(!code.isEmpty());
        // Any code that differs from the real one will do: if the producer showed 99999 the
        // consumer gets 99998, otherwise 99999.
        const QString wrong = code == QLatin1String("99999") ? QStringLiteral("99998") : QStringLiteral("99999");

        auto consumer = startConsumer(rightCode ? code : wrong);
        const Event last = first(*consumer, qPrintable(event));
        QVERIFY2(!last.is_null(), qPrintable(event));
        QCOMPARE(last.value("status", 0), status);
        QVERIFY(!consumer->waitForExit());
        QCOMPARE(consumer->exitCode(), exitCode);
        QCOMPARE(consumer->count(CameraUnitProcess::named("paired")), 0);
        // Neither side may report a pairing, whichever way the consumer failed.
        QCOMPARE(producer->count(CameraUnitProcess::named("paired")), 0);
    }
};

QTEST_GUILESS_MAIN(UnitPairingTest)
#include "UnitPairingTest.moc"
