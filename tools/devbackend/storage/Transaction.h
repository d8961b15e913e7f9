#pragma once

class Database;

// The writes of one request: committed together, or rolled back together when the request fails,
// so a refused request leaves nothing half-written.
class Transaction {
public:
    explicit Transaction(Database& database);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Database& m_database;
    bool m_open = true;
};
