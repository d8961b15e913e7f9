#include "backend/model/user/UserResponse.h"

#include <QtTest>

#include <stdexcept>

namespace {

const QByteArray kFull
    = R"({"accountState":"ACTIVE","signupChannel":"EMAIL","email":"parent@example.org","features":["premium"],)"
      R"("groupUUID":"group-1","token":{"accessToken":"A","refreshToken":"R","tokenType":"Bearer","scope":"app"},)"
      R"("appUserUUID":"user-1","newsletterAllowed":true,"verifiedEmail":false})";

} // namespace

class UserResponseTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void encodesInFixedKeyOrder_data()
    {
        QTest::addColumn<bool>("withOptionals");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("every field") << true << kFull;
        QTest::newRow("optional fields left out")
            << false
            << QByteArray(
                   R"({"accountState":"ACTIVE","email":"parent@example.org","features":[],"groupUUID":"group-1",)"
                   R"("token":{"accessToken":"A","refreshToken":"R","tokenType":"Bearer"},"appUserUUID":"user-1",)"
                   R"("newsletterAllowed":true,"verifiedEmail":false})");
    }
    void encodesInFixedKeyOrder()
    {
        QFETCH(bool, withOptionals);
        QFETCH(QByteArray, expected);
        UserResponse user;
        user.accountState = QStringLiteral("ACTIVE");
        user.email = QStringLiteral("parent@example.org");
        user.groupUUID = QStringLiteral("group-1");
        user.token = Token { QStringLiteral("A"), QStringLiteral("R"), QStringLiteral("Bearer"), std::nullopt };
        user.appUserUUID = QStringLiteral("user-1");
        user.newsletterAllowed = true;
        if (withOptionals) {
            user.signupChannel = QStringLiteral("EMAIL");
            user.features = { QStringLiteral("premium") };
            user.token.scope = QStringLiteral("app");
        }
        QCOMPARE(user.toJson(), expected);
        QCOMPARE(UserResponse::fromJson(QString::fromUtf8(expected)), user);
    }

    void decodesInAnyOrderIgnoringUnknownKeys()
    {
        const UserResponse user = UserResponse::fromJson(QStringLiteral(
            R"({"verifiedEmail":true,"unknown":{"x":1},"appUserUUID":"u","token":{"tokenType":"Bearer","refreshToken":"r","accessToken":"a","scope":null},)"
            R"("groupUUID":"g","email":"e","accountState":"S","newsletterAllowed":false,"signupChannel":null})"));
        QCOMPARE(user.appUserUUID, QStringLiteral("u"));
        QCOMPARE(user.token.accessToken, QStringLiteral("a"));
        QCOMPARE(user.token.scope, std::optional<QString>());
        QCOMPARE(user.signupChannel, std::optional<QString>());
        // An absent list is an empty list.
        QCOMPARE(user.features, QStringList());
        QVERIFY(user.verifiedEmail);
    }

    void rejectsMissingOrMistypedFields_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("replacement");
        QTest::newRow("no token") << QStringLiteral("\"token\"") << QByteArray();
        QTest::newRow("null e-mail") << QStringLiteral("\"email\"") << QByteArray("null");
        QTest::newRow("group id as number") << QStringLiteral("\"groupUUID\"") << QByteArray("5");
        QTest::newRow("features not a list") << QStringLiteral("\"features\"") << QByteArray("\"premium\"");
    }
    void rejectsMissingOrMistypedFields()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, replacement);
        nlohmann::ordered_json map = nlohmann::ordered_json::parse(kFull.toStdString());
        const std::string name = key.mid(1, key.size() - 2).toStdString();
        if (replacement.isEmpty())
            map.erase(name);
        else
            map[name] = nlohmann::ordered_json::parse(replacement.toStdString());
        try {
            UserResponse::fromMap(map);
            QFAIL("decoded");
        } catch (const std::runtime_error& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(key), error.what());
        }
    }

    void readableFormLeavesTheTokensOut()
    {
        UserResponse user = UserResponse::fromJson(QString::fromUtf8(kFull));
        user.token.accessToken = QStringLiteral("access-secret");
        user.token.refreshToken = QStringLiteral("refresh-secret");
        const QString text = user.toString();
        QVERIFY(text.contains(QStringLiteral("user-1")));
        QVERIFY2(!text.contains(QStringLiteral("-secret")), qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(UserResponseTest)
#include "UserResponseTest.moc"
