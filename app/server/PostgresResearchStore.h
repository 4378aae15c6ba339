#pragma once
// ---------------------------------------------------------------------------
// PostgresResearchStore: the research store in a PostgreSQL database, for a
// study that outgrows one machine (several servers behind one address, or a
// database the team already backs up).
//
// The tables are research_lines and research_profiles, created when
// missing. Texts are kept as bytea, exactly as received: a text column would
// refuse a line with a byte that is not UTF-8, and the game would retry that
// line for ever. Read them with convert_from(line, 'UTF8').
// One connection serves every request thread under a lock; a dropped
// connection is re-established on the next request.
// ---------------------------------------------------------------------------
#include <mutex>
#include <string>

#include "app/server/ResearchStore.h"

struct pg_conn;

class PostgresResearchStore final : public ResearchStore {
public:
    PostgresResearchStore() = default;
    ~PostgresResearchStore() override;
    PostgresResearchStore(const PostgresResearchStore&) = delete;
    PostgresResearchStore& operator=(const PostgresResearchStore&) = delete;

    // Connects with a libpq connection string and creates the tables unless
    // readOnly; false with one log line (never the connection string, which
    // may hold a password).
    bool Open(const std::string& connection, bool readOnly = false);

    // False when this build has no PostgreSQL client library.
    static bool Available();

    Result StoreLine(std::string_view line) override;
    std::optional<bool> HasLine(std::string_view verifyForm) override;
    bool StoreProfile(std::string_view user, std::string_view record) override;
    bool ForEachLine(const std::function<void(const std::string& line)>& visit) override;
    bool ForEachProfile(const std::function<void(const std::string& user, const std::string& record)>& visit) override;

private:
    bool Connected(); // reconnects a dropped connection
    void Close();

    std::mutex mutex;
    pg_conn* connection = nullptr;
};
