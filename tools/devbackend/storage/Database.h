#pragma once

#include "storage/Statement.h"

#include <QString>

struct sqlite3;

// The backend's SQLite file. Opening creates the tables that are missing, so a new data directory
// starts empty and an existing one keeps what earlier runs stored.
class Database {
public:
    explicit Database(const QString& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Statement prepare(const char* sql) { return Statement(m_db, sql); }
    void execute(const char* sql);
    int changes() const;

private:
    void createSchema();

    sqlite3* m_db = nullptr;
};
