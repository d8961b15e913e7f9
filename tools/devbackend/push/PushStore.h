#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Database;

// What the push channel keeps in the database: the tokens it issued, each token's topics, and the
// messages not yet acknowledged. A group's own topic is active for a token only once a user of that
// group registered the token ("notifications/update"); other topics are active at once.
class PushStore {
public:
    static constexpr int maximumQueued = 100;
    static constexpr qint64 retentionMs = 28 * 24 * 60 * 60 * 1000LL;

    struct Message {
        QString id;
        QString token;
        std::optional<QString> topic;
        QByteArray data; // the JSON object's text
    };

    explicit PushStore(Database& database);

    bool knows(const QString& token);
    // The token a client goes on with: the one it brings when this backend issued it, else a new one.
    QString greet(const std::optional<QString>& token, qint64 nowMs);
    void subscribe(const QString& token, const QString& topic);
    void unsubscribe(const QString& token, const QString& topic);
    // The tokens whose subscription to the topic is active.
    QStringList subscribers(const QString& topic);
    // Keeps the message until the token acknowledges it; past the cap the token's oldest goes.
    Message enqueue(const QString& token, const std::optional<QString>& topic, const QByteArray& data, qint64 nowMs);
    // The token's messages, oldest first; those older than the retention are dropped first.
    QList<Message> pending(const QString& token, qint64 nowMs);
    void acknowledge(const QString& token, const QString& messageId);
    // A token registered for an account leaves the topics of every other account's group.
    void leaveOtherGroups(const QString& token, const QString& groupUuid);
    // The "channels" list of the test-control listing.
    nlohmann::ordered_json channels(const std::function<bool(const QString&)>& isConnected);

private:
    void dropExpired(qint64 nowMs);

    Database& m_database;
};
