/*
 * Returns the key stored under a name, or creates a random 32-byte key, inserts it and returns it
 * when the lookup finds no row.
 */
#include "core/StoredSecret.h"

#include "core/RandomSource.h"
#include "storage/Database.h"

QByteArray StoredSecret::key(Database& database, const char* name)
{
    auto find = database.prepare("SELECT value FROM secrets WHERE name = ?");
    find.bindAll(name);
    if (find.step())
        return find.blob(0);
    const QByteArray key = RandomSource::bytes(32);
    database.prepare("INSERT INTO secrets (name, value) VALUES (?, ?)").bindAll(name, key).run();
    return key;
}
