#pragma once
// PostgresDatabaseBackend: the database service's tables in PostgreSQL (the
// same connection string as the research store). SQLSTATEs come from the
// server; a constraint violation (class 23) is answered as "23000" with the
// server's own code (e.g. 23505) as the driver code. Values are sent as text
// parameters; PostgreSQL reads them as the column's type. A dropped
// connection is re-established before the next batch.
#include <string>

#include "app/server/DatabaseBackend.h"

struct pg_conn;

class PostgresDatabaseBackend final : public DatabaseBackend {
public:
    explicit PostgresDatabaseBackend(std::string connection) : connectionString(std::move(connection)) {}
    ~PostgresDatabaseBackend() override;

    static bool Available();

    bool Open(std::string& error) override;
    void Exec(const std::string& sql) override;
    std::set<std::string> Columns(const std::string& table) override;
    std::string Placeholder(int n) const override { return "$" + std::to_string(n); }
    long long Run(const std::string& sql, const std::vector<Value>& values, std::vector<std::string>* rows,
                  std::size_t maxRows) override;
    std::optional<long long> LastInsertId() override { return std::nullopt; }
    void Recover() override;

private:
    std::string connectionString;   // may hold a password: never logged
    pg_conn* connection = nullptr;
};
