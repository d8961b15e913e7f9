/*
 * Checks the envelope codec, which turns a Message plus optional data text into publication bytes
 * and reads bytes back into a Message plus a parsed data value. The encode rows fix the key order
 * and the byte form of each character. The decode rows fix what counts as data and what makes a
 * payload unreadable. The last test ties typed ControlMessage and StatusMessage objects to the
 * same envelope. Every expectation is a literal, so any change to key order, byte form or depth
 * limit shows up as a mismatch.
 */
#include "messaging/ControlMessage.h"
#include "messaging/Message.h"
#include "messaging/MqttPayloadCodec.h"
#include "messaging/StatusMessage.h"
#include "messaging/model/EnableData.h"
#include "messaging/model/UnreadablePayloadException.h"

#include <QtTest>

class EnvelopeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the data text, or a null QString for none, and the exact bytes expected. In
    // every row the data key comes before the envelope keys, and it is left out entirely when
    // there is no data.
    void encodesDataFirst_data()
    {
        QTest::addColumn<QString>("dataText");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("no data") << QString()
            << QByteArray("{\"sender\":\"d1\",\"timestamp\":5,\"type\":\"control\",\"subtype\":\"torch\"}");
        QTest::newRow("object") << QStringLiteral("{\"value\":100}")
            << QByteArray("{\"data\":{\"value\":100},\"sender\":\"d1\",\"timestamp\":5,\"type\":\"control\",\"subtype\":\"torch\"}");
        QTest::newRow("array") << QStringLiteral("[{\"sdp\":\"c\",\"sdpMLineIndex\":0}]")
            << QByteArray("{\"data\":[{\"sdp\":\"c\",\"sdpMLineIndex\":0}],\"sender\":\"d1\",\"timestamp\":5,\"type\":\"control\",\"subtype\":\"torch\"}");
        // A code unit up to U+00FF is written as the single byte of that value, so U+00E9 becomes
        // 0xE9 and not a two-byte UTF-8 sequence.
        QTest::newRow("U+00E9 stays one byte") << QStringLiteral("{\"id\":\"é\"}")
            << QByteArray("{\"data\":{\"id\":\"\xE9\"},\"sender\":\"d1\",\"timestamp\":5,\"type\":\"control\",\"subtype\":\"torch\"}");
        // U+0158 is above U+00FF and is written as two bytes, 0x58 then 0x01.
        QTest::newRow("above U+00FF, low byte first") << QStringLiteral("{\"id\":\"Ř\"}")
            << QByteArray("{\"data\":{\"id\":\"\x58\x01\"},\"sender\":\"d1\",\"timestamp\":5,\"type\":\"control\",\"subtype\":\"torch\"}", 83);
    }
    void encodesDataFirst()
    {
        QFETCH(QString, dataText);
        QFETCH(QByteArray, expected);
        const Message envelope{QStringLiteral("d1"), 5, QStringLiteral("control"), QStringLiteral("torch")};
        // isNull, not isEmpty, picks the no-data case: only the default-constructed QString of the
        // first row becomes nullopt, while an empty but non-null text would still be sent as data.
        const std::optional<QString> data = dataText.isNull() ? std::nullopt : std::optional<QString>(dataText);
        QCOMPARE(MqttPayloadCodec::encode(MqttPayloadCodec::publicationText(envelope, data)), expected);
    }

    void senderAboveU00FFIsTwoBytesToo()
    {
        // The sender follows the same rule as data: U+010E in the sender text becomes the bytes
        // 0x0E, 0x01.
        const Message envelope{QStringLiteral("Ďa"), 1, QStringLiteral("info"), QStringLiteral("ping")};
        // The literal is split after \x01 because the following a would otherwise be read as part
        // of the hex escape.
        QCOMPARE(MqttPayloadCodec::encode(MqttPayloadCodec::publicationText(envelope, std::nullopt)),
                 QByteArray("{\"sender\":\"\x0E\x01" "a\",\"timestamp\":1,\"type\":\"info\",\"subtype\":\"ping\"}"));
    }

    void receivedBytesAreOneCharacterEach()
    {
        // What a peer that writes like this station sends for "Ř" comes back as two characters.
        const QByteArray bytes("{\"data\":{\"id\":\"\x58\x01\"},\"sender\":\"d1\",\"timestamp\":5,\"type\":\"control\",\"subtype\":\"torch\"}", 83);
        const auto decoded = MqttPayloadCodec::decodePublication(bytes);
        QVERIFY(decoded.data);
        // Bytes map to characters one to one, so the code unit U+0158 written earlier is not
        // rebuilt here.
        QCOMPARE(QString::fromStdString((*decoded.data)["id"].get<std::string>()), QString(QChar(0x58)) + QChar(0x01));
        QCOMPARE(decoded.message, (Message{QStringLiteral("d1"), 5, QStringLiteral("control"), QStringLiteral("torch")}));
    }

    // Rows give the raw payload, whether data should be present, and the data as nlohmann's
    // compact dump. A data key holding JSON null counts as absent, any other JSON kind is kept,
    // and the key may stand anywhere in the object.
    void dataOfAnyKindIsDeliveredAsIs_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("hasData");
        QTest::addColumn<QString>("dataJson");
        const QByteArray tail("\"sender\":\"d\",\"timestamp\":1,\"type\":\"info\",\"subtype\":\"ping\"}");
        QTest::newRow("absent") << QByteArray("{") + tail << false << QString();
        QTest::newRow("null") << QByteArray("{\"data\":null,") + tail << false << QString();
        QTest::newRow("string") << QByteArray("{\"data\":\"isMaster\",") + tail << true << "\"isMaster\"";
        QTest::newRow("number") << QByteArray("{\"data\":7,") + tail << true << "7";
        QTest::newRow("array") << QByteArray("{\"data\":[1,2],") + tail << true << "[1,2]";
        QTest::newRow("data after the envelope keys") << QByteArray("{\"sender\":\"d\",\"timestamp\":1,\"type\":\"info\",\"subtype\":\"ping\",\"data\":{\"a\":1}}")
            << true << "{\"a\":1}";
        // 64 nested lists are accepted, while the 65-level row of unreadableEnvelopes is rejected,
        // so the limit lies exactly between them.
        QTest::newRow("data as deep as may be")
            << QByteArray("{\"data\":") + QByteArray(64, '[') + QByteArray(64, ']') + ',' + tail << true
            << QString(64, QLatin1Char('[')) + QString(64, QLatin1Char(']'));
        // Brackets inside texts are characters, not nesting.
        QTest::newRow("brackets in a text")
            << QByteArray("{\"data\":\"") + QByteArray(100, '[') + "\\\"{\",\"sender\":\"d\",\"timestamp\":1,\"type\":\"info\",\"subtype\":\"ping\"}"
            << true << QString(QLatin1Char('"')) + QString(100, QLatin1Char('[')) + QStringLiteral("\\\"{\"");
        // A byte above 0x7F is the character of that code: "\xE9" is "é".
        QTest::newRow("a byte above 0x7F")
            << QByteArray("{\"data\":\"caf\xE9\",") + tail << true << QStringLiteral("\"caf\u00E9\"");
    }
    void dataOfAnyKindIsDeliveredAsIs()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, hasData);
        QFETCH(QString, dataJson);
        const auto decoded = MqttPayloadCodec::decodePublication(payload);
        QCOMPARE(decoded.data.has_value(), hasData);
        if (hasData)
            QCOMPARE(QString::fromStdString(decoded.data->dump()), dataJson);
    }

    // Each row must make decodePublication throw: bad JSON, a non-object, any of the four envelope
    // keys missing, a key of the wrong JSON type, or an empty payload.
    void unreadableEnvelopes_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("not JSON") << QByteArray("hello");
        QTest::newRow("not an object") << QByteArray("[1]");
        QTest::newRow("sender missing") << QByteArray("{\"timestamp\":1,\"type\":\"info\",\"subtype\":\"ping\"}");
        QTest::newRow("timestamp missing") << QByteArray("{\"sender\":\"d\",\"type\":\"info\",\"subtype\":\"ping\"}");
        QTest::newRow("type missing") << QByteArray("{\"sender\":\"d\",\"timestamp\":1,\"subtype\":\"ping\"}");
        QTest::newRow("subtype missing") << QByteArray("{\"sender\":\"d\",\"timestamp\":1,\"type\":\"info\"}");
        QTest::newRow("timestamp as text") << QByteArray("{\"sender\":\"d\",\"timestamp\":\"1\",\"type\":\"info\",\"subtype\":\"ping\"}");
        QTest::newRow("sender as number") << QByteArray("{\"sender\":1,\"timestamp\":1,\"type\":\"info\",\"subtype\":\"ping\"}");
        QTest::newRow("empty") << QByteArray();
        // Far deeper than any record; copying such a value used to exhaust the stack.
        const QByteArray envelope("{\"sender\":\"d\",\"timestamp\":1,\"type\":\"info\",\"subtype\":\"ping\",\"data\":");
        // Both deep rows must end in the exception and not in a crash. Lists and objects are
        // checked separately because each nests through a different JSON kind.
        QTest::newRow("data in 100000 lists") << envelope + QByteArray(100000, '[') + QByteArray(100000, ']') + '}';
        QTest::newRow("data in 100000 objects")
            << envelope + QByteArray("{\"a\":").repeated(100000) + "1" + QByteArray(100000, '}') + '}';
        QTest::newRow("data one level too deep") << envelope + QByteArray(65, '[') + QByteArray(65, ']') + '}';
    }
    void unreadableEnvelopes()
    {
        QFETCH(QByteArray, payload);
        // QVERIFY_THROWS_EXCEPTION fails if any other exception type escapes, so parser and depth
        // errors must arrive as UnreadablePayloadException.
        QVERIFY_THROWS_EXCEPTION(UnreadablePayloadException, MqttPayloadCodec::decodePublication(payload));
    }

    void typedMessageGivesItsEnvelopeAndPayload()
    {
        // outgoing takes the subtype, the sender and the data as JSON text. The timestamp is
        // overwritten next so that toMessage has a fixed millisecond value to compare.
        const auto message = ControlMessage::outgoing(ControlMessageSubtype::audio, QStringLiteral("d1"),
                                                      EnableData{true}.toJson());
        message->timestamp = QDateTime::fromMSecsSinceEpoch(1700000000123);
        QCOMPARE(message->toMessage(),
                 (Message{QStringLiteral("d1"), 1700000000123, QStringLiteral("control"), QStringLiteral("audio")}));
        QCOMPARE(message->dataText(), std::optional<QString>(QStringLiteral("{\"enable\":true}")));
        QVERIFY(message->json());
        QCOMPARE((*message->json())["enable"].get<bool>(), true);

        // received takes an envelope and already parsed data. The subtype text BATTERY maps to
        // StatusMessageSubtype::battery without regard to case, and dataText gives the data back
        // as compact JSON in its key order.
        const auto received = StatusMessage::received(
            Message{QStringLiteral("d2"), 42, QStringLiteral("status"), QStringLiteral("BATTERY")},
            nlohmann::ordered_json::parse("{\"level\":5,\"state\":\"full\"}"));
        QCOMPARE(received->subtype, StatusMessageSubtype::battery);
        QCOMPARE(received->timestamp.toMSecsSinceEpoch(), 42);
        QCOMPARE(received->json()->dump(), std::string("{\"level\":5,\"state\":\"full\"}"));
        QCOMPARE(received->dataText(), std::optional<QString>(QStringLiteral("{\"level\":5,\"state\":\"full\"}")));
        // temperature is not among the status subtypes, so received itself throws instead of
        // building a message.
        QVERIFY_THROWS_EXCEPTION(UnreadablePayloadException,
                                 StatusMessage::received(Message{QStringLiteral("d2"), 42, QStringLiteral("status"),
                                                                 QStringLiteral("temperature")},
                                                         std::nullopt));
    }
};

// Qt test main without a GUI; the moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_GUILESS_MAIN(EnvelopeTest)
#include "EnvelopeTest.moc"
