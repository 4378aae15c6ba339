#pragma once
// Writes a SQLite database file from SQL text, for tests that need files the
// research store must refuse (another program's database, a newer store)
// or upgrade (an older store), and reads what a store file holds.
#include <filesystem>
#include <string>

namespace research_testing {

// False when the file cannot be made or the SQL fails.
bool MakeSqliteFile(const std::filesystem::path& file, const std::string& sql);

// The rows a query on an existing file gives, one line each, the values of
// a row joined by '|'; "" when the file or the query fails.
std::string QuerySqliteFile(const std::filesystem::path& file, const std::string& sql);

} // namespace research_testing
