/*
 * The constructor takes the lock at once, without waiting for a first write, and Release gives it
 * up by rolling back, so the file's content is not changed.
 */
#include "app/server/testing/SqliteLock.h"

#include <sqlite3.h>

namespace research_testing {

SqliteLock::SqliteLock(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return;
    held = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
}

SqliteLock::~SqliteLock() {
    Release();
    if (db) sqlite3_close(db);
}

void SqliteLock::Release() {
    if (held) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    // Clearing the flag makes a second Release, such as the destructor's, do nothing.
    held = false;
}

} // namespace research_testing
