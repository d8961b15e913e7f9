/*
 * Wraps a sqlite3_stmt for its whole life: the constructor prepares it, bind calls attach values,
 * step or run executes it, and the column readers read the current row. Any SQLite code other than
 * OK, ROW or DONE goes through fail, which throws with the connection's latest error message.
 */
#include "storage/Statement.h"

#include <sqlite3.h>

#include <stdexcept>
#include <string>

Statement::Statement(sqlite3* db, const char* sql)
    : m_db(db)
{
    // A length of -1 makes SQLite read the SQL up to its terminating NUL.
    if (sqlite3_prepare_v2(m_db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
        fail("prepare");
}

Statement::~Statement()
{
    sqlite3_finalize(m_statement);
}

void Statement::fail(const char* what) const
{
    throw std::runtime_error(std::string("SQLite ") + what + ": " + sqlite3_errmsg(m_db));
}

Statement& Statement::bind(int index, const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes now, which is needed because utf8 is destroyed
    // when this function returns.
    if (sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail("bind");
    return *this;
}

Statement& Statement::bind(int index, qint64 value)
{
    if (sqlite3_bind_int64(m_statement, index, value) != SQLITE_OK)
        fail("bind");
    return *this;
}

Statement& Statement::bind(int index, const QByteArray& blob)
{
    // The blob is copied for the same reason; the caller's array may change or go away before
    // step.
    if (sqlite3_bind_blob64(m_statement, index, blob.constData(), sqlite3_uint64(blob.size()), SQLITE_TRANSIENT)
        != SQLITE_OK)
        fail("bind");
    return *this;
}

Statement& Statement::bind(int index, const std::optional<QString>& value)
{
    return value ? bind(index, *value) : bindNull(index);
}

Statement& Statement::bindNull(int index)
{
    if (sqlite3_bind_null(m_statement, index) != SQLITE_OK)
        fail("bind");
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any other code, such as a constraint violation or SQLITE_BUSY after the busy timeout, throws
    // instead of returning.
    fail("step");
}

void Statement::run()
{
    while (step()) { }
}

QString Statement::text(int column) const
{
    // column_text is read before column_bytes so the byte count matches the text as returned. A
    // NULL column gives an empty QString; optionalText is the reader that tells NULL apart.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return data ? QString::fromUtf8(data, sqlite3_column_bytes(m_statement, column)) : QString();
}

std::optional<QString> Statement::optionalText(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

qint64 Statement::integer(int column) const
{
    // SQLite returns 0 for a NULL column, so boolean reads NULL as false.
    return sqlite3_column_int64(m_statement, column);
}

QByteArray Statement::blob(int column) const
{
    const void* data = sqlite3_column_blob(m_statement, column);
    return data ? QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(m_statement, column)) : QByteArray();
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}
