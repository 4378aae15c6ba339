/*
 * Each function opens a connection of its own, runs the SQL given and closes the connection again,
 * so nothing stays open between calls.
 */
#include "app/server/testing/SqliteFile.h"

#include <sqlite3.h>

namespace research_testing {

bool MakeSqliteFile(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails, and it must still be
        // closed; closing null does nothing.
        sqlite3_close(db);
        return false;
    }
    const bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

std::string QuerySqliteFile(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string text;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK) {
            while (sqlite3_step(s) == SQLITE_ROW) {
                if (!text.empty()) text += '\n';
                for (int c = 0; c < sqlite3_column_count(s); ++c) {
                    if (c > 0) text += '|';
                    const auto* v = sqlite3_column_text(s, c);
                    // A NULL value gives a null pointer and adds no text, so the row 1, NULL, x
                    // reads "1||x".
                    if (v) text += reinterpret_cast<const char*>(v);
                }
            }
        }
        // The statement must be finalized first, as sqlite3_close refuses a connection that still
        // has one.
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return text;
}

} // namespace research_testing
