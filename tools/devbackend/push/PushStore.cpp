/*
 * Keeps the push channel's state in three tables through prepared statements on the shared
 * Database: push_channels holds each issued token, push_channel_topics its subscriptions, and
 * push_messages its queued messages in seq order. greet issues or refreshes a token, subscribe and
 * unsubscribe edit its topics, enqueue stores a message, pending reads back what is still
 * unacknowledged, and acknowledge deletes a message. Expiry is lazy: only enqueue and pending
 * purge messages past the retention, each before doing its own work, so nothing is removed while
 * the store sits idle.
 */
#include "push/PushStore.h"

#include "core/RandomSource.h"
#include "storage/Database.h"

namespace {

// Whether the subscription row "t" takes effect: a topic that names no group always does; a group's
// own topic only for a token that a user of that group registered.
constexpr const char* activeCondition
    = "(NOT EXISTS (SELECT 1 FROM groups g WHERE g.uuid = t.topic) OR EXISTS (SELECT 1 FROM push_tokens p "
      "JOIN users u ON u.uuid = p.user_uuid WHERE p.fcm_token = t.fcm_token AND u.group_uuid = t.topic))";

} // namespace

PushStore::PushStore(Database& database)
    : m_database(database)
{ }

// True when push_channels has a row for the token, meaning greet issued it earlier; step returns
// true on the first row found.
bool PushStore::knows(const QString& token)
{
    auto row = m_database.prepare("SELECT 1 FROM push_channels WHERE fcm_token = ?");
    row.bindAll(token);
    return row.step();
}

// A known token keeps its value and only has last_seen_at moved to nowMs. An absent or unknown
// token gets a fresh RandomSource token with both times set to nowMs. The caller must pass the
// returned value back to the client, since it can differ from what the client brought.
QString PushStore::greet(const std::optional<QString>& token, qint64 nowMs)
{
    if (token && knows(*token)) {
        m_database.prepare("UPDATE push_channels SET last_seen_at = ? WHERE fcm_token = ?")
            .bindAll(nowMs, *token)
            .run();
        return *token;
    }
    const QString issued = RandomSource::token();
    m_database.prepare("INSERT INTO push_channels (fcm_token, created_at, last_seen_at) VALUES (?, ?, ?)")
        .bindAll(issued, nowMs, nowMs)
        .run();
    return issued;
}

// INSERT OR IGNORE turns a repeated subscription into a no-op against the (fcm_token, topic)
// primary key. With foreign keys enforced, a token never greeted makes run throw.
void PushStore::subscribe(const QString& token, const QString& topic)
{
    m_database.prepare("INSERT OR IGNORE INTO push_channel_topics (fcm_token, topic) VALUES (?, ?)")
        .bindAll(token, topic)
        .run();
}

// Removing a topic the token never had deletes nothing and is not an error.
void PushStore::unsubscribe(const QString& token, const QString& topic)
{
    m_database.prepare("DELETE FROM push_channel_topics WHERE fcm_token = ? AND topic = ?").bindAll(token, topic).run();
}

QStringList PushStore::subscribers(const QString& topic)
{
    // activeCondition is joined in as SQL text because it is a fixed expression over the alias t;
    // only the topic is bound. Sorting by token gives callers a stable order.
    auto rows = m_database.prepare((std::string("SELECT t.fcm_token FROM push_channel_topics t WHERE t.topic = ? AND ")
        + activeCondition + " ORDER BY t.fcm_token")
                                       .c_str());
    rows.bindAll(topic);
    QStringList tokens;
    while (rows.step())
        tokens.append(rows.text(0));
    return tokens;
}

PushStore::Message PushStore::enqueue(
    const QString& token, const std::optional<QString>& topic, const QByteArray& data, qint64 nowMs)
{
    // The purge runs first so the cap below counts only live messages.
    dropExpired(nowMs);
    // The id is a fresh UUID, which the client echoes in its ack; seq, assigned by AUTOINCREMENT,
    // fixes the delivery order.
    const Message message { RandomSource::uuid(), token, topic, data };
    m_database.prepare("INSERT INTO push_messages (id, fcm_token, topic, data, created_at) VALUES (?, ?, ?, ?, ?)")
        .bindAll(message.id, token, topic, QString::fromUtf8(data), nowMs)
        .run();
    // Keeps only the token's newest maximumQueued rows by seq. For example, with 100 already
    // stored, the 101st insert leaves the lowest seq outside the subquery, so that oldest message
    // is deleted. ?1 is used for both token comparisons, so bindAll needs just two values.
    m_database
        .prepare("DELETE FROM push_messages WHERE fcm_token = ?1 AND seq NOT IN "
                 "(SELECT seq FROM push_messages WHERE fcm_token = ?1 ORDER BY seq DESC LIMIT ?2)")
        .bindAll(token, maximumQueued)
        .run();
    return message;
}

QList<PushStore::Message> PushStore::pending(const QString& token, qint64 nowMs)
{
    dropExpired(nowMs);
    // Rows come back in seq order, oldest first; a NULL topic comes back as nullopt through
    // optionalText.
    auto rows = m_database.prepare("SELECT id, topic, data FROM push_messages WHERE fcm_token = ? ORDER BY seq");
    rows.bindAll(token);
    QList<Message> messages;
    while (rows.step())
        messages.append(Message { rows.text(0), token, rows.optionalText(1), rows.text(2).toUtf8() });
    return messages;
}

void PushStore::acknowledge(const QString& token, const QString& messageId)
{
    // The message is removed only if it was queued for this same token; an unknown id deletes
    // nothing.
    m_database.prepare("DELETE FROM push_messages WHERE fcm_token = ? AND id = ?").bindAll(token, messageId).run();
}

void PushStore::leaveOtherGroups(const QString& token, const QString& groupUuid)
{
    // Drops the token's subscriptions to every group topic except groupUuid; topics that are not a
    // group uuid stay.
    m_database
        .prepare("DELETE FROM push_channel_topics WHERE fcm_token = ? AND topic <> ? "
                 "AND topic IN (SELECT uuid FROM groups)")
        .bindAll(token, groupUuid)
        .run();
}

// Builds one entry per issued token, ordered by creation time and then token, with its queued
// count from a correlated subquery. Each subscription's active flag comes from activeCondition
// read as a column. A topics statement is prepared for each token while the outer statement is
// still stepping. isConnected comes from the caller, because the store holds no sockets.
nlohmann::ordered_json PushStore::channels(const std::function<bool(const QString&)>& isConnected)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    auto rows = m_database.prepare("SELECT c.fcm_token, (SELECT COUNT(*) FROM push_messages m "
                                   "WHERE m.fcm_token = c.fcm_token) FROM push_channels c ORDER BY c.created_at, "
                                   "c.fcm_token");
    while (rows.step()) {
        const QString token = rows.text(0);
        auto topics = m_database.prepare((std::string("SELECT t.topic, ") + activeCondition
            + " FROM push_channel_topics t WHERE t.fcm_token = ? ORDER BY t.topic")
                                             .c_str());
        topics.bindAll(token);
        nlohmann::ordered_json subscriptions = nlohmann::ordered_json::array();
        while (topics.step())
            subscriptions.push_back({ { "topic", topics.text(0).toStdString() }, { "active", topics.boolean(1) } });
        list.push_back({ { "fcmToken", token.toStdString() }, { "connected", isConnected(token) },
            { "queued", rows.integer(1) }, { "subscriptions", subscriptions } });
    }
    return list;
}

void PushStore::dropExpired(qint64 nowMs)
{
    // The cutoff is nowMs minus retentionMs (28 days, 2,419,200,000 ms). Because the comparison is
    // strict, a message created exactly at the cutoff survives.
    m_database.prepare("DELETE FROM push_messages WHERE created_at < ?").bindAll(nowMs - retentionMs).run();
}
