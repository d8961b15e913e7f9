#include "storage/Transaction.h"

#include "storage/Database.h"

Transaction::Transaction(Database& database)
    : m_database(database)
{
    m_database.execute("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    try {
        m_database.execute("ROLLBACK");
    } catch (...) {
        // The connection already ended the transaction (SQLite rolls back on some errors by itself).
    }
}

void Transaction::commit()
{
    m_database.execute("COMMIT");
    m_open = false;
}
