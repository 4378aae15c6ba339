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
// A small pool of connections (poolSize) serves the request batches, each
// batch one transaction on one connection; a dropped connection is
// re-established on its next use. Every connection has a connect timeout,
// TCP keepalives and a statement timeout, so a stalled database fails
// requests instead of holding them for ever (settings of the connection
// string win over these).
// ---------------------------------------------------------------------------
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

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
    bool Open(const std::string& connection, bool readOnly = false, int poolSize = 4);

    // False when this build has no PostgreSQL client library.
    static bool Available();

    Result StoreLine(std::string_view line) override;
    std::optional<bool> HasLine(std::string_view verifyForm) override;
    bool StoreProfile(std::string_view user, std::string_view record) override;
    bool ForEachLine(const std::function<void(const std::string& line)>& visit) override;
    bool ForEachProfile(const std::function<void(const std::string& user, const std::string& record)>& visit) override;
    // One transaction for the batch on one pooled connection, sent as one
    // pipeline (one round trip).
    std::vector<Outcome> ApplyBatch(const std::vector<Operation>& operations) override;

private:
    // A connection of the pool, taken for one use and given back.
    struct Lease {
        PostgresResearchStore& store;
        pg_conn* c;
        ~Lease() { store.Give(c); }
    };
    pg_conn* Take();
    void Give(pg_conn* connection);
    bool Connected(pg_conn* connection); // reconnects a dropped connection
    pg_conn* Connect();
    void Close();

    std::string info;
    std::mutex mutex;
    std::condition_variable released;
    std::vector<pg_conn*> all;  // every connection of the pool
    std::vector<pg_conn*> idle; // those not in use
};
