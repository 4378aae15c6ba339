#pragma once
// SqliteDatabaseBackend: the database service's tables in one SQLite file
// (WAL, full synchronisation: an answered batch is on disk).
#include <filesystem>

#include "app/server/DatabaseBackend.h"

struct sqlite3;

class SqliteDatabaseBackend final : public DatabaseBackend {
public:
    explicit SqliteDatabaseBackend(std::filesystem::path file) : file(std::move(file)) {}
    ~SqliteDatabaseBackend() override;

    bool Open(std::string& error) override;
    void Exec(const std::string& sql) override;
    std::set<std::string> Columns(const std::string& table) override;
    std::string Placeholder(int) const override { return "?"; }
    long long Run(const std::string& sql, const std::vector<Value>& values, std::vector<std::string>* rows,
                  std::size_t maxRows) override;
    std::optional<long long> LastInsertId() override;

private:
    [[noreturn]] void Fail(int rc);
    std::filesystem::path file;
    sqlite3* db = nullptr;
};
