#pragma once
// ---------------------------------------------------------------------------
// DatabaseBackend: what DatabaseService needs of a database (SQLite or
// PostgreSQL). Statements come with bound values only; failures throw
// DatabaseError. Called under the service's lock, one batch at a time.
// ---------------------------------------------------------------------------
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/server/DatabaseError.h"

class DatabaseBackend {
public:
    using Value = nlohmann::ordered_json;   // string, number, boolean or null
    virtual ~DatabaseBackend() = default;

    // Connects or opens; false with a reason that holds no secret.
    virtual bool Open(std::string& error) = 0;
    // A statement (or script) without values.
    virtual void Exec(const std::string& sql) = 0;
    // The columns of a table; empty when there is no such table.
    virtual std::set<std::string> Columns(const std::string& table) = 0;
    // The n-th (1-based) value marker of a statement.
    virtual std::string Placeholder(int n) const = 0;
    // One statement; with rows, each result row is appended as a JSON object
    // text (at most maxRows). Returns the number of rows changed.
    virtual long long Run(const std::string& sql, const std::vector<Value>& values, std::vector<std::string>* rows,
                          std::size_t maxRows) = 0;
    // The row id of the last insert, where the database has one.
    virtual std::optional<long long> LastInsertId() = 0;
    // Before a batch: re-establishes a dropped connection.
    virtual void Recover() {}
};
