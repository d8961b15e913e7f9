/*
 * Owns one SQLite connection to the log file, opened lazily by database() under a recursive mutex,
 * so the public operations and private helpers can call each other while holding it. Prepared
 * statements are cached by SQL text and reset before each reuse. check() and fail() turn result
 * codes into std::runtime_error and store the first damage or failed open in m_broken; after that,
 * database() throws that message without touching the file again. Writes arrive in the log
 * writer's batches wrapped in inTransaction(). rawQuery() posts reads to that same writer when
 * this helper is its store.
 */
#include "logging/DatabaseHelper.h"

#include "core/ServiceRegistry.h"
#include "logging/LogWriter.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QStandardPaths>

#include <sqlite3.h>

#include <stdexcept>

namespace {

// Extended result codes are switched on in open(), so the low byte is masked off to get the
// primary code; an extended code such as SQLITE_CORRUPT_VTAB still counts as damage.
bool isDamaged(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

} // namespace

// The directory need not exist yet; open() creates it on first use.
QString DatabaseHelper::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/') + kFileName;
}

DatabaseHelper::DatabaseHelper(QString path)
    : m_path(std::move(path))
{ }

// Cached statements are finalized before closing, because sqlite3_close refuses a connection that
// still has unfinalized statements and would leave the file open.
DatabaseHelper::~DatabaseHelper()
{
    std::lock_guard lock(m_mutex);
    for (auto& [sql, stmt] : m_statements)
        sqlite3_finalize(stmt);
    if (m_db)
        sqlite3_close(m_db);
}

// Once m_broken holds a message, every caller gets that same message at once and the file is never
// opened again. Otherwise a missing connection is opened here, so open() runs again after a
// failure that left m_broken empty.
sqlite3* DatabaseHelper::database()
{
    if (!m_broken.empty())
        throw std::runtime_error(m_broken);
    if (!m_db)
        open();
    return m_db;
}

void DatabaseHelper::open()
{
    // The log holds what the user did and which devices the account has: only the user may read it.
    const QString directory = QFileInfo(m_path).absolutePath();
    // A failed mkpath goes through fail() while no connection exists yet, which marks the helper
    // broken for good.
    if (!QDir().mkpath(directory))
        fail(SQLITE_CANTOPEN, "cannot create the directory");
    QFile::setPermissions(directory, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    sqlite3* db = nullptr;
    // NOMUTEX drops SQLite's own per-connection locking; m_mutex serializes every use of the
    // connection instead.
    const int code = sqlite3_open_v2(QFile::encodeName(m_path).constData(), &db,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // A failed open can still hand back a handle, which carries the better message and must be
    // closed. The failure marks the helper broken, so later calls do not retry the open.
    if (code != SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
        sqlite3_close(db);
        m_broken = "Log database " + m_path.toStdString() + ": " + message;
        throw std::runtime_error(m_broken);
    }
    m_db = db;
    // Lets isDamaged() find the primary code inside an extended code.
    sqlite3_extended_result_codes(m_db, 1);
    // Another instance of the station may hold the file for a moment.
    sqlite3_busy_timeout(m_db, 2000);
    try {
        // The first read of the file: a damaged or foreign file shows up here.
        const QList<QVariantMap> version = query(QStringLiteral("PRAGMA user_version"), {});
        // A new, empty file reads user_version 0 and gets the table; only 0 leads to
        // createSchema(), and a file of any other version is used as it is.
        if (version.value(0).value(QStringLiteral("user_version")).toInt() == 0)
            createSchema();
        // A log may lose its last records on a power cut; it must not slow the writer down.
        execute("PRAGMA journal_mode=WAL");
        execute("PRAGMA synchronous=NORMAL");
    } catch (...) {
        for (auto& [sql, stmt] : m_statements)
            sqlite3_finalize(stmt);
        m_statements.clear();
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
}

// Table and version are written in one transaction, so a failure leaves user_version at 0 and the
// next open tries again. IMMEDIATE takes the write lock before the first statement, waiting up to
// the busy timeout for another instance.
void DatabaseHelper::createSchema()
{
    execute("BEGIN IMMEDIATE");
    try {
        execute(kCreateTable.toUtf8().constData());
        execute(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
        execute("COMMIT");
    } catch (...) {
        // The rollback's own result is ignored, so the error rethrown is the one that made the
        // schema fail.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Statements stay cached for the life of the connection, one entry per distinct SQL text,
// including each distinct rawQuery text. A cached statement is reset and its bindings cleared, so
// no row position or value from its previous use carries over.
sqlite3_stmt* DatabaseHelper::statement(const char* sql)
{
    auto found = m_statements.find(sql);
    if (found != m_statements.end()) {
        sqlite3_reset(found->second);
        sqlite3_clear_bindings(found->second);
        return found->second;
    }
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v2(database(), sql, -1, &stmt, nullptr), "prepare");
    m_statements.emplace(sql, stmt);
    return stmt;
}

// Runs on m_db directly, so the caller must already have a connection; the SQL text doubles as the
// label in the error message.
void DatabaseHelper::execute(const char* sql)
{
    check(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr), sql);
}

// SQLITE_ROW and SQLITE_DONE are the normal results of sqlite3_step, so they pass like SQLITE_OK.
void DatabaseHelper::check(int code, const char* what)
{
    if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE)
        return;
    fail(code, what);
}

// The message reads "Log database <path>: <detail> (<what>)". A detail passed in wins over the
// connection's current message, which a later call such as a rollback may already have replaced.
void DatabaseHelper::fail(int code, const char* what, std::string detail)
{
    if (detail.empty())
        detail = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(code);
    const std::string message = "Log database " + m_path.toStdString() + ": " + detail + " (" + what + ")";
    // The first sign of damage is the one every later operation repeats.
    if ((isDamaged(code) || !m_db) && m_broken.empty())
        m_broken = message;
    throw std::runtime_error(message);
}

// With an id the record keeps it; without one, AUTOINCREMENT assigns the next. Both texts number
// their parameters alike, so one set of binds serves both, and ?5 is bound only for the first.
qint64 DatabaseHelper::insert(const LogEntity& entity)
{
    std::lock_guard lock(m_mutex);
    database();
    sqlite3_stmt* stmt = entity.id
        ? statement("INSERT INTO logs (id, level, timestamp, type, message) VALUES (?5, ?1, ?2, ?3, ?4)")
        : statement("INSERT INTO logs (level, timestamp, type, message) VALUES (?1, ?2, ?3, ?4)");
    const QByteArray message = entity.message.toUtf8();
    sqlite3_bind_int(stmt, 1, entity.level);
    sqlite3_bind_int64(stmt, 2, entity.timestamp);
    sqlite3_bind_int(stmt, 3, entity.type);
    // SQLITE_TRANSIENT makes SQLite copy the text, so the local UTF-8 buffer need not outlive the
    // step.
    sqlite3_bind_text(stmt, 4, message.constData(), int(message.size()), SQLITE_TRANSIENT);
    if (entity.id)
        sqlite3_bind_int64(stmt, 5, *entity.id);
    const int code = sqlite3_step(stmt);
    // Reset comes before check, so the cached statement is not left mid-execution when check
    // throws.
    sqlite3_reset(stmt);
    check(code, "insert");
    // Read while the lock is still held, so no other insert on this connection can change the row
    // id in between.
    return sqlite3_last_insert_rowid(m_db);
}

int DatabaseHelper::countLogs()
{
    std::lock_guard lock(m_mutex);
    // SQLite names the result column after its expression text, hence the key "COUNT(*)"; an empty
    // result reads as 0.
    return query(QStringLiteral("SELECT COUNT(*) FROM logs"), {}).value(0).value(QStringLiteral("COUNT(*)")).toInt();
}

// Among equal timestamps, the rows taken are in whatever order SQLite returns them. count must not
// be negative: SQLite reads a negative LIMIT as no limit, and the subquery would then select every
// row.
void DatabaseHelper::deleteOldestLogs(int count)
{
    std::lock_guard lock(m_mutex);
    database();
    sqlite3_stmt* stmt
        = statement("DELETE FROM logs WHERE id IN (SELECT id FROM logs ORDER BY timestamp ASC LIMIT ?1)");
    sqlite3_bind_int(stmt, 1, count);
    const int code = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    check(code, "delete oldest");
}

// Only the outermost call (depth 0) opens a transaction. A nested call, or a batch whose
// connection cannot be opened, just runs work while raising the depth, so calls nested inside it
// also take the plain path.
void DatabaseHelper::inTransaction(const std::function<void()>& work)
{
    // Held for the whole batch, so a read never sees half of it.
    std::lock_guard lock(m_mutex);
    bool usable = true;
    if (m_transactionDepth == 0) {
        try {
            database();
        } catch (const std::exception&) {
            // Each write of the batch fails on its own and the log writer reports it.
            usable = false;
        }
    }
    if (!usable || m_transactionDepth > 0) {
        ++m_transactionDepth;
        try {
            work();
        } catch (...) {
            // The depth is restored before rethrowing; otherwise every later batch would take the
            // nested path and never commit.
            --m_transactionDepth;
            throw;
        }
        --m_transactionDepth;
        return;
    }

    // If BEGIN fails, for example when the file is still busy after the timeout, execute() throws
    // before the depth changes, and the log writer reports it.
    execute("BEGIN IMMEDIATE");
    ++m_transactionDepth;
    try {
        work();
    } catch (...) {
        --m_transactionDepth;
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    --m_transactionDepth;
    if (!m_broken.empty()) {
        // The batch met a damaged file; its writes have failed one by one already.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return;
    }
    // A failed commit can leave the transaction open, so it is rolled back explicitly before
    // fail() throws.
    const int code = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        // The message of the failed commit, not of the rollback that tidies up after it.
        const std::string message = sqlite3_errmsg(m_db);
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        fail(code, "commit", message);
    }
}

// Arguments bind by position, so arguments[0] is ?1. Booleans and integer types go in as 64-bit
// integers, doubles as reals, invalid or null variants as NULL, and anything else as its
// toString() text in UTF-8.
QList<QVariantMap> DatabaseHelper::query(const QString& sql, const QVariantList& arguments)
{
    std::lock_guard lock(m_mutex);
    database();
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = statement(text.constData());
    QList<QByteArray> texts; // bound text must live until the statement has run
    for (int i = 0; i < arguments.size(); ++i) {
        const QVariant& value = arguments.at(i);
        const int index = i + 1;
        switch (value.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            sqlite3_bind_null(stmt, index);
            break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            sqlite3_bind_int64(stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_bind_double(stmt, index, value.toDouble());
            break;
        default:
            texts.append(value.toString().toUtf8());
            sqlite3_bind_text(stmt, index, texts.last().constData(), int(texts.last().size()), SQLITE_STATIC);
            break;
        }
    }

    QList<QVariantMap> rows;
    int code;
    // Each row becomes a map keyed by column name; when two result columns share a name, only the
    // last one's value is kept.
    while ((code = sqlite3_step(stmt)) == SQLITE_ROW) {
        QVariantMap row;
        const int columns = sqlite3_column_count(stmt);
        for (int column = 0; column < columns; ++column) {
            const QString name = QString::fromUtf8(sqlite3_column_name(stmt, column));
            switch (sqlite3_column_type(stmt, column)) {
            case SQLITE_INTEGER:
                // Integers come back as qint64 whatever their size, so callers convert with
                // toInt() or toLongLong().
                row.insert(name, qint64(sqlite3_column_int64(stmt, column)));
                break;
            case SQLITE_FLOAT:
                row.insert(name, sqlite3_column_double(stmt, column));
                break;
            case SQLITE_TEXT:
                row.insert(name,
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                        sqlite3_column_bytes(stmt, column)));
                break;
            case SQLITE_BLOB:
                row.insert(name,
                    QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, column)),
                        sqlite3_column_bytes(stmt, column)));
                break;
            default:
                // SQL NULL becomes an invalid QVariant; LogEntity::fromMap reads such an id as
                // absent.
                row.insert(name, QVariant());
                break;
            }
        }
        rows.append(row);
    }
    // The loop stops on DONE or on an error. If check throws, the rows already read are dropped.
    sqlite3_reset(stmt);
    check(code, "query");
    return rows;
}

QCoro::Task<QList<QVariantMap>> DatabaseHelper::rawQuery(QString sql, QVariantList arguments)
{
    // The answer carries an error string instead of an exception, so a failure can travel from the
    // writer thread to the awaiting coroutine, which rethrows it as std::runtime_error.
    struct Answer {
        QList<QVariantMap> rows;
        std::string error;
    };
    // The read joins the log writer's queue: it runs on that one worker thread, after every record
    // handed to the writer before it, and the UI thread only waits for the answer.
    auto promise = std::make_shared<QPromise<Answer>>();
    QFuture<Answer> answered = promise->future();
    // The promise is started before the job can run, and both the job and this coroutine hold it,
    // so the result reaches the future whichever side finishes first.
    promise->start();
    // shared_from_this keeps the helper alive while the job waits in the queue. The helper must
    // therefore be owned by a shared_ptr; otherwise this throws std::bad_weak_ptr.
    auto read = [self = shared_from_this(), promise, sql = std::move(sql), arguments = std::move(arguments)] {
        Answer answer;
        try {
            answer.rows = self->query(sql, arguments);
        } catch (const std::exception& error) {
            answer.error = error.what();
        }
        promise->addResult(std::move(answer));
        promise->finish();
    };
    // LogWriter::shared() may create the writer here if a log store is registered. Only when that
    // writer's store is this very helper, compared as LogStore pointers, does posting order the
    // read after earlier writes.
    const auto writer = LogWriter::shared();
    if (writer && &writer->store() == static_cast<LogStore*>(this))
        writer->post([read](LogStore&) { read(); });
    else
        read(); // a database nobody writes through (a test's): nothing to wait for, nobody to ask
    // When read() ran inline, the future is already finished and the await resumes at once.
    Answer answer = co_await answered;
    if (!answer.error.empty())
        throw std::runtime_error(answer.error);
    co_return std::move(answer.rows);
}

// Goes through the writer queue, so the count includes every record posted before the call, unlike
// countLogs(), which runs directly on the calling thread.
QCoro::Task<int> DatabaseHelper::getCount()
{
    const QList<QVariantMap> rows = co_await rawQuery(QStringLiteral("SELECT COUNT(*) FROM logs"));
    co_return rows.value(0).value(QStringLiteral("COUNT(*)")).toInt();
}
