#pragma once

#include "logging/LogEntity.h"
#include "logging/LogStore.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// The local log database "wimsy_lite.db" with its one table `logs`. The connection opens (and the
// file and table are created) on the first use and stays open for the life of the process.
//
// The log writer thread does every write through the LogStore operations. The viewer's reads are
// posted to the same thread, never run on the UI thread, and so come after every record already
// handed to the log writer: a freshly opened viewer shows the line that was logged just before.
//
// A file that is not a database or is damaged is not touched: the first failure marks the helper
// broken, and every later operation fails at once with the same message instead of retrying.
class DatabaseHelper : public LogStore, public std::enable_shared_from_this<DatabaseHelper> {
public:
    static constexpr int kSchemaVersion = 1;
    static inline const QString kFileName = QStringLiteral("wimsy_lite.db");
    static inline const QString kCreateTable
        = QStringLiteral("CREATE TABLE logs (id INTEGER PRIMARY KEY AUTOINCREMENT, timestamp INTEGER, level INTEGER, "
                         "type INTEGER, message TEXT)");

    // "wimsy_lite.db" in the application's directory under the user's XDG data directory.
    static QString defaultPath();

    explicit DatabaseHelper(QString path = defaultPath());
    ~DatabaseHelper() override;
    DatabaseHelper(const DatabaseHelper&) = delete;
    DatabaseHelper& operator=(const DatabaseHelper&) = delete;

    const QString& path() const { return m_path; }

    // Blocking operations, for the log writer thread; a failure throws std::runtime_error.
    qint64 insert(const LogEntity& entity);
    int countLogs() override;
    void insertLog(const LogEntity& entity) override { insert(entity); }
    void deleteOldestLogs(int count) override;
    void inTransaction(const std::function<void()>& work) override;

    // Reads for the UI, on the log writer thread. `sql` is always text of our own; values go in `arguments`
    // and are bound, never spliced into the statement.
    QCoro::Task<QList<QVariantMap>> rawQuery(QString sql, QVariantList arguments = {});
    QCoro::Task<int> getCount();
    // Every row in table order, decoded with the given record serializer.
    template <typename T> QCoro::Task<QList<T>> getAll(std::function<T(const QVariantMap&)> serializer)
    {
        const QList<QVariantMap> rows = co_await rawQuery(QStringLiteral("SELECT * FROM logs"));
        QList<T> records;
        records.reserve(rows.size());
        for (const QVariantMap& row : rows)
            records.append(serializer(row));
        co_return records;
    }

private:
    // The open connection; opens and, for a new file, creates the table. Caller holds m_mutex.
    sqlite3* database();
    void open();
    void createSchema();
    sqlite3_stmt* statement(const char* sql);
    void execute(const char* sql);
    QList<QVariantMap> query(const QString& sql, const QVariantList& arguments);
    // Throws for a result code that is an error; a damaged file also marks the helper broken.
    void check(int code, const char* what);
    [[noreturn]] void fail(int code, const char* what, std::string detail = {});

    QString m_path;
    std::recursive_mutex m_mutex;
    sqlite3* m_db = nullptr;
    std::map<std::string, sqlite3_stmt*> m_statements;
    int m_transactionDepth = 0;
    std::string m_broken;
};
