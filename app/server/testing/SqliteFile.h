#pragma once
// Writes a SQLite database file from SQL text, for tests that need files the
// research store must refuse (another program's database, a newer store).
#include <filesystem>
#include <string>

namespace research_testing {

// False when the file cannot be made or the SQL fails.
bool MakeSqliteFile(const std::filesystem::path& file, const std::string& sql);

} // namespace research_testing
