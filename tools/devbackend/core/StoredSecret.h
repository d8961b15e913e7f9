#pragma once

#include <QByteArray>

class Database;

// Signing keys live in the database's "secrets" table, so what was signed before a restart still
// verifies after it.
class StoredSecret {
public:
    // The key stored under the name; a new random 32-byte key is made and stored the first time.
    static QByteArray key(Database& database, const char* name);
};
