#include "storage/Database.h"

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace {

// Every table of the backend. Times are milliseconds since 1970-01-01T00:00:00Z.
constexpr const char* schema = R"sql(
CREATE TABLE IF NOT EXISTS groups (
    uuid TEXT PRIMARY KEY,
    created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS users (
    uuid TEXT PRIMARY KEY,
    group_uuid TEXT NOT NULL UNIQUE REFERENCES groups(uuid) ON DELETE CASCADE,
    email TEXT NOT NULL UNIQUE COLLATE NOCASE,
    password_hash TEXT,
    account_state TEXT NOT NULL,
    signup_channel TEXT,
    features TEXT NOT NULL DEFAULT '[]',
    newsletter_allowed INTEGER NOT NULL,
    verified_email INTEGER NOT NULL,
    created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS sessions (
    id INTEGER PRIMARY KEY,
    user_uuid TEXT NOT NULL REFERENCES users(uuid) ON DELETE CASCADE,
    device_uuid TEXT,
    access_token TEXT NOT NULL UNIQUE,
    access_expires_at INTEGER NOT NULL,
    refresh_token TEXT NOT NULL UNIQUE,
    refresh_expires_at INTEGER NOT NULL,
    created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS devices (
    uuid TEXT PRIMARY KEY,
    group_uuid TEXT REFERENCES groups(uuid) ON DELETE SET NULL,
    device_type TEXT NOT NULL,
    name TEXT NOT NULL,
    platform TEXT NOT NULL,
    api_key TEXT NOT NULL,
    capabilities TEXT,
    created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS subjects (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    uuid TEXT NOT NULL UNIQUE,
    group_uuid TEXT NOT NULL REFERENCES groups(uuid) ON DELETE CASCADE,
    name TEXT NOT NULL,
    avatar_type TEXT NOT NULL,
    created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS subject_images (
    subject_uuid TEXT PRIMARY KEY REFERENCES subjects(uuid) ON DELETE CASCADE,
    content_type TEXT NOT NULL,
    data BLOB NOT NULL,
    updated_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS clips (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    uuid TEXT NOT NULL UNIQUE,
    subject_uuid TEXT NOT NULL REFERENCES subjects(uuid) ON DELETE CASCADE,
    object_name TEXT NOT NULL,
    content_type TEXT NOT NULL,
    file_name TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    upload_completed_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS clips_by_subject ON clips(subject_uuid, upload_completed_at);
CREATE TABLE IF NOT EXISTS pairing_codes (
    code TEXT PRIMARY KEY,
    group_uuid TEXT NOT NULL REFERENCES groups(uuid) ON DELETE CASCADE,
    producer_device_uuid TEXT NOT NULL,
    expires_at INTEGER NOT NULL,
    created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS pairing_failures (
    id INTEGER PRIMARY KEY,
    device_uuid TEXT NOT NULL,
    failed_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS push_tokens (
    device_uuid TEXT PRIMARY KEY,
    user_uuid TEXT NOT NULL REFERENCES users(uuid) ON DELETE CASCADE,
    fcm_token TEXT NOT NULL,
    updated_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS subject_subscriptions (
    device_uuid TEXT NOT NULL,
    subject_uuid TEXT NOT NULL REFERENCES subjects(uuid) ON DELETE CASCADE,
    user_uuid TEXT NOT NULL REFERENCES users(uuid) ON DELETE CASCADE,
    fcm_token TEXT NOT NULL,
    PRIMARY KEY (device_uuid, subject_uuid)
);
CREATE TABLE IF NOT EXISTS broadcast_subscriptions (
    fcm_token TEXT NOT NULL,
    topic TEXT NOT NULL,
    user_uuid TEXT NOT NULL REFERENCES users(uuid) ON DELETE CASCADE,
    PRIMARY KEY (fcm_token, topic)
);
CREATE TABLE IF NOT EXISTS feedback (
    id INTEGER PRIMARY KEY,
    user_uuid TEXT NOT NULL,
    message TEXT NOT NULL,
    category TEXT NOT NULL,
    email TEXT,
    image TEXT,
    log TEXT,
    created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS mails (
    id INTEGER PRIMARY KEY,
    kind TEXT NOT NULL,
    email TEXT NOT NULL,
    lang TEXT,
    created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS social_identities (
    provider TEXT NOT NULL,
    token TEXT NOT NULL,
    email TEXT NOT NULL,
    PRIMARY KEY (provider, token)
);
CREATE TABLE IF NOT EXISTS secrets (
    name TEXT PRIMARY KEY,
    value BLOB NOT NULL
);
CREATE TABLE IF NOT EXISTS authorization_codes (
    code_digest TEXT PRIMARY KEY,
    client_id TEXT NOT NULL,
    redirect_uri TEXT NOT NULL,
    code_challenge TEXT NOT NULL,
    email TEXT NOT NULL,
    expires_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS push_channels (
    fcm_token TEXT PRIMARY KEY,
    created_at INTEGER NOT NULL,
    last_seen_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS push_channel_topics (
    fcm_token TEXT NOT NULL REFERENCES push_channels(fcm_token) ON DELETE CASCADE,
    topic TEXT NOT NULL,
    PRIMARY KEY (fcm_token, topic)
);
CREATE TABLE IF NOT EXISTS push_messages (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    id TEXT NOT NULL UNIQUE,
    fcm_token TEXT NOT NULL REFERENCES push_channels(fcm_token) ON DELETE CASCADE,
    topic TEXT,
    data TEXT NOT NULL,
    created_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS push_messages_by_token ON push_messages(fcm_token, seq);
)sql";

} // namespace

Database::Database(const QString& path)
{
    const QByteArray file = path.toUtf8();
    // If opening fails, the constructor throws and leaves no open handle. The error text is read
    // before closing. When SQLite could not allocate a handle at all, m_db stays null, and that
    // case gets its own message.
    if (sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        // SQLite requires the handle to be closed even after a failed open; closing a null handle
        // does nothing.
        sqlite3_close(m_db);
        m_db = nullptr;
        throw std::runtime_error("Cannot open database " + path.toStdString() + ": " + message);
    }
    // Waits up to 5000 ms for a lock held by another connection before the operation fails with
    // SQLITE_BUSY, which Statement and execute turn into an exception.
    sqlite3_busy_timeout(m_db, 5000);
    execute("PRAGMA foreign_keys = ON");
    // With write-ahead logging, readers can keep reading while a writer holds the lock taken by
    // BEGIN IMMEDIATE.
    execute("PRAGMA journal_mode = WAL");
    createSchema();
}

Database::~Database()
{
    // sqlite3_close returns SQLITE_BUSY and leaves the connection open while any statement is
    // unfinalized, so every Statement must be destroyed before its Database.
    sqlite3_close(m_db);
}

// sqlite3_exec runs each statement in the text in turn, which lets the whole schema go through one
// call. The error text it allocates is freed with sqlite3_free before the throw, once it has been
// copied.
void Database::execute(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw std::runtime_error("SQLite: " + text);
    }
}

// Returns the number of rows changed by the most recent INSERT, UPDATE or DELETE on this
// connection. Read it right after that statement, because the next write replaces the count.
int Database::changes() const
{
    return sqlite3_changes(m_db);
}

void Database::createSchema()
{
    execute(schema);
}
