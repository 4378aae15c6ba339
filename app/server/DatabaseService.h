#pragma once
// ---------------------------------------------------------------------------
// DatabaseService: the database web service the storage toolkit's request
// sender talks to, as a route of the research server.
//
//   POST /db   (the [server] db_path setting)   body: a Requests record
//   {"requestArray": [{"type": "insert", "dataType": "scores",
//                      "dataJson": "{\"id\":\"a1\",\"points\":12}", "conditionJson": ""}]}
//
// Answer (HTTP 200): a Responses record, one Response per request in order,
// each with its results (dataJson: JSON texts), pdoException ("none", or the
// database layer's failure text) and sqlError [SQLSTATE, driver code,
// message] ("00000" for success; "23000" for a constraint violation such as
// a duplicate key).
//
// Functions (type): insert (dataJson: column -> value), select (conditionJson:
// column -> value, all equal; "" or {} selects every row; one result per
// row, at most maxRows), update (dataJson: the new values, conditionJson as
// for select but required), delete (conditionJson required). Values are
// JSON strings, numbers, booleans (stored as 0/1) or null.
//
// Safety: the table must be one of the [server] db_tables setting (others
// give a request-level error "42S02"), every column must exist in that table
// ("42S22"), identifiers are quoted after that check and every value is a
// bound parameter: no text of a request ever becomes SQL. Each batch is one
// transaction; a failed request is rolled back to its own savepoint and the
// others are kept.
//
// Access: HTTP Basic authentication (RFC 7617) against [server] db_user and
// db_password (constant-time compare); anything else gets 401 and nothing
// runs. When either setting is empty there is no database service at all.
// Storage: SQLite, the file "database.sqlite" in the server's data folder,
// or PostgreSQL when the research store is there too (same connection); the
// optional [server] db_schema file (SQL run once at start-up, e.g.
// CREATE TABLE IF NOT EXISTS ...) prepares the tables.
//
// Handle may be called from several request threads at once; statements run
// one batch at a time. No credential or request content is logged.
// ---------------------------------------------------------------------------
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/server/HttpRoute.h"

class DatabaseService {
public:
    static constexpr const char* fileName = "database.sqlite";
    static constexpr std::size_t maxRows = 1000;

    struct Config {
        std::string user;
        std::string password;
        std::string path = "/db";
        std::vector<std::string> tables;
        std::filesystem::path file;     // the SQLite file
        std::filesystem::path schema;   // optional SQL file run at start-up
        std::string postgres;           // a libpq connection string: PostgreSQL instead of the file
    };

    // The configuration from the [server] settings; enabled() is false when
    // db_user or db_password is empty.
    // With a PostgreSQL connection string (the research store's), the tables
    // live there instead of in the SQLite file.
    static Config FromSettings(const std::filesystem::path& dataDir, const std::string& postgres = "");
    static bool Enabled(const Config& config) { return !config.user.empty() && !config.password.empty(); }

    explicit DatabaseService(Config config);
    ~DatabaseService();
    DatabaseService(const DatabaseService&) = delete;
    DatabaseService& operator=(const DatabaseService&) = delete;

    // Opens the file, runs the schema, reads the allowed tables' columns;
    // false with a reason (logged by the caller) when it cannot.
    bool Open(std::string& error);

    HttpReply Handle(const HttpRequest& request);
    HttpRoute Route();
    const Config& config() const { return settings; }

private:
    bool Authorized(const HttpRequest& request) const;
    HttpReply Answer(const HttpRequest& request);
    struct Impl;
    Config settings;
    std::unique_ptr<Impl> impl;
};
