/*
 * Keeps research lines and profiles in PostgreSQL through libpq, using a pool of connections. Open
 * fills the pool; each request then takes a Lease, lets Connected revive the connection if needed,
 * runs its SQL and gives the connection back when the Lease goes out of scope. Single requests
 * wait for their own answer, while ApplyBatch queues a whole transaction in pipeline mode and
 * reads the answers back in the order sent. The mutex guards the two pool vectors, and the
 * condition variable wakes a thread waiting for an idle connection. Without libpq the same methods
 * are built to report failure.
 */
#include "app/server/PostgresResearchStore.h"

#include "engine/core/Log.h"

#if ALTUVO_WITH_POSTGRES

#include <libpq-fe.h>

#include <array>
#include <optional>
#include <memory>

#include "app/server/Digest.h"

namespace {

constexpr Oid byteaType = 17;

// A line has two digests. The unique one covers the exact bytes and decides what counts as a
// duplicate; verify_digest covers the VerifyForm text and is indexed but not unique, since
// different lines may share one form.
const char* const schema =
    "CREATE TABLE IF NOT EXISTS research_lines("
    "  id BIGSERIAL PRIMARY KEY,"
    "  digest BYTEA NOT NULL UNIQUE,"
    "  verify_digest BYTEA NOT NULL,"
    "  line BYTEA NOT NULL,"
    "  received TIMESTAMPTZ NOT NULL DEFAULT now());"
    "CREATE INDEX IF NOT EXISTS research_lines_verify ON research_lines(verify_digest);"
    "CREATE TABLE IF NOT EXISTS research_profiles("
    "  user_id BYTEA PRIMARY KEY,"
    "  record BYTEA NOT NULL,"
    "  received TIMESTAMPTZ NOT NULL DEFAULT now());";

using PgResult = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Every parameter is sent as binary bytea: bound, never spliced into SQL.
template <std::size_t N>
struct BinaryParams {
    // The values are only pointers into the caller's views, so the texts behind them must live
    // until the libpq call that uses this struct has returned.
    std::array<const char*, N> values{};
    std::array<int, N> lengths{};
    std::array<int, N> formats{};
    std::array<Oid, N> types{};
    explicit BinaryParams(const std::array<std::string_view, N>& params) {
        for (std::size_t i = 0; i < N; ++i) {
            values[i] = params[i].data() ? params[i].data() : ""; // a null value would be SQL NULL
            lengths[i] = static_cast<int>(params[i].size());
            formats[i] = 1;
            types[i] = byteaType;
        }
    }
    // With N = 0, as for BEGIN or a plain SELECT, there are no types to point at and libpq is
    // given a null pointer.
    const Oid* Types() const { return N ? types.data() : nullptr; }
};

template <std::size_t N>
PgResult Run(PGconn* c, const char* sql, const std::array<std::string_view, N>& params) {
    const BinaryParams<N> p(params);
    // The final 1 asks for binary results too. A bytea column then arrives as its raw bytes, which
    // Value copies unchanged; in text format it would arrive escaped.
    return PgResult(PQexecParams(c, sql, static_cast<int>(N), p.Types(), p.values.data(), p.lengths.data(), p.formats.data(), 1),
                    &PQclear);
}

// The view borrows the digest's memory, so the digest has to be a named variable that outlives the
// statement, not a temporary.
std::string_view View(const Digest::Bytes& d) { return {reinterpret_cast<const char*>(d.data()), d.size()}; }

// Takes the length from libpq instead of looking for a terminating zero, so a text with a zero
// byte inside comes back whole.
std::string Value(const PGresult* r, int row, int column) {
    return std::string(PQgetvalue(r, row, column), static_cast<std::size_t>(PQgetlength(r, row, column)));
}

// Compares the result with the one status the caller expects: PGRES_COMMAND_OK for statements
// without rows, PGRES_TUPLES_OK for a SELECT, even one that finds nothing. A null result, which
// libpq gives when it has no memory or could not send, counts as a failure and is logged with the
// connection's message.
bool Ok(PGconn* c, const PgResult& r, ExecStatusType wanted, const char* what) {
    if (r && PQresultStatus(r.get()) == wanted) return true;
    // In a pipeline the error is the result's, not the connection's.
    const char* message = r ? PQresultErrorMessage(r.get()) : "";
    engine::Log::Error(std::string("research store: ") + what + " failed: " + (*message ? message : PQerrorMessage(c)));
    return false;
}

} // namespace

bool PostgresResearchStore::Available() { return true; }

PostgresResearchStore::~PostgresResearchStore() { Close(); }

void PostgresResearchStore::Close() {
    std::lock_guard lock(mutex);
    // Goes through all, not idle, because all is the list that owns the connections; idle holds
    // copies of the same pointers.
    for (pg_conn* c : all) PQfinish(c);
    all.clear();
    idle.clear();
}

// Returns a ready connection that the caller must finish, or null after one log line. It does not
// touch the pool itself.
pg_conn* PostgresResearchStore::Connect() {
    // Defaults first: what the connection string says wins over them.
    const char* keys[] = {"connect_timeout", "keepalives", "keepalives_idle", "keepalives_interval", "keepalives_count",
                          "tcp_user_timeout", "options", "dbname", nullptr};
    // Matched to keys by position, with a null ending both arrays. The connect timeout is 5
    // seconds; an idle connection is probed after 30 seconds and given up after 3 probes 10
    // seconds apart, so after about 60. tcp_user_timeout and the two server timeouts are in
    // milliseconds. An options setting in the connection string replaces this whole options text,
    // both timeouts included.
    const char* values[] = {"5", "1", "30", "10", "3", "15000",
                            "-c statement_timeout=10000 -c idle_in_transaction_session_timeout=30000",
                            info.c_str(), nullptr};
    // The last argument lets dbname hold a full connection string, which libpq expands in place.
    // Later entries override earlier ones, so dbname has to stay last for the string to win.
    PGconn* c = PQconnectdbParams(keys, values, 1);
    if (!c || PQstatus(c) != CONNECTION_OK) {
        engine::Log::Error(std::string("research store: cannot connect to PostgreSQL: ") + (c ? PQerrorMessage(c) : "out of memory"));
        // libpq hands out an object even when connecting failed, and that object must be freed as
        // well.
        if (c) PQfinish(c);
        return nullptr;
    }
    // Notices ("relation already exists, skipping") are not worth a line each.
    PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
    return c;
}

// Only the first connection decides success. If it cannot be made, or the tables cannot be
// created, the pool stays empty and Take answers null instead of waiting.
bool PostgresResearchStore::Open(const std::string& connectionInfo, bool readOnly, int poolSize) {
    Close();
    info = connectionInfo;
    PGconn* first = Connect();
    if (!first) return false;
    if (!readOnly) {
        // Two servers starting at once on one database: the lock makes one
        // create the tables while the other waits, instead of both racing
        // on the catalogue.
        const std::string setup = std::string("BEGIN; SELECT pg_advisory_xact_lock(7405311); ") + schema + " COMMIT;";
        // PQexec runs the statements in order, stops at the first error and returns only the last
        // result. A good status is therefore the COMMIT's and means that each step before it
        // worked. The advisory lock belongs to the transaction and is released with it.
        const PgResult r(PQexec(first, setup.c_str()), &PQclear);
        if (!Ok(first, r, PGRES_COMMAND_OK, "creating the tables")) {
            PQfinish(first);
            return false;
        }
    }
    std::lock_guard lock(mutex);
    all.push_back(first);
    idle.push_back(first);
    // Starts at 1 because the first connection is already in the pool; a poolSize of 1 or less
    // leaves just that one.
    for (int i = 1; i < poolSize; ++i) {
        PGconn* c = Connect();
        if (!c) break; // fewer connections serve too
        all.push_back(c);
        idle.push_back(c);
    }
    return true;
}

// Blocks while each connection is in use: with a pool of 4, a fifth caller waits here until one
// Give. The second half of the condition keeps a store that was never opened from waiting for
// ever, and is the one case that returns null.
pg_conn* PostgresResearchStore::Take() {
    std::unique_lock lock(mutex);
    released.wait(lock, [this] { return !idle.empty() || all.empty(); });
    if (idle.empty()) return nullptr;
    pg_conn* c = idle.back();
    idle.pop_back();
    return c;
}

// Accepts null because a Lease gives back whatever Take returned. The lock is dropped before the
// notify, so the woken thread does not run straight into a held mutex.
void PostgresResearchStore::Give(pg_conn* c) {
    if (!c) return;
    {
        std::lock_guard lock(mutex);
        idle.push_back(c);
    }
    released.notify_one();
}

// PQstatus asks libpq, not the server, so it reports a drop only once libpq has noticed it, for
// instance through a failed statement. PQreset reconnects with the same settings inside the same
// object, which keeps the pointers in all and idle valid.
bool PostgresResearchStore::Connected(pg_conn* c) {
    if (!c) return false;
    if (PQstatus(c) == CONNECTION_OK) return true;
    PQreset(c);
    if (PQstatus(c) == CONNECTION_OK) {
        PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
        return true;
    }
    engine::Log::Error(std::string("research store: PostgreSQL connection lost: ") + PQerrorMessage(c));
    return false;
}

namespace {

// Hashes the line twice, as received and in its VerifyForm, and lets the unique digest settle
// duplicates in the database, so two servers storing the same line at once need no check
// beforehand.
ResearchStore::Result InsertLine(PGconn* c, std::string_view line) {
    const Digest::Bytes digest = Digest::Sha256(line);
    const Digest::Bytes verify = Digest::Sha256(Digest::VerifyForm(line));
    const auto r = Run<3>(c,
                          "INSERT INTO research_lines(digest, verify_digest, line) VALUES($1, $2, $3) "
                          "ON CONFLICT (digest) DO NOTHING",
                          {View(digest), View(verify), line});
    if (!Ok(c, r, PGRES_COMMAND_OK, "storing a line")) return ResearchStore::Result::Failed;
    // The command reports the number of rows inserted: "1" for a new line, "0" when ON CONFLICT
    // skipped it.
    return std::string_view(PQcmdTuples(r.get())) == "1" ? ResearchStore::Result::Stored : ResearchStore::Result::Duplicate;
}

// The argument must already be in VerifyForm, since it is hashed as given. Rows with the same
// digest are only candidates: each stored line is put into its VerifyForm and compared as text. No
// value means that the query failed, false that the line is not there.
std::optional<bool> FindVerify(PGconn* c, std::string_view verifyForm) {
    const Digest::Bytes verify = Digest::Sha256(verifyForm);
    const auto r = Run<1>(c, "SELECT line FROM research_lines WHERE verify_digest = $1", {View(verify)});
    if (!Ok(c, r, PGRES_TUPLES_OK, "looking up a line")) return std::nullopt;
    for (int row = 0; row < PQntuples(r.get()); ++row)
        if (Digest::VerifyForm(Value(r.get(), row, 0)) == verifyForm) return true;
    return false;
}

// Keeps one row per user: a later record replaces the earlier one and renews its received time.
bool UpsertProfile(PGconn* c, std::string_view user, std::string_view record) {
    const auto r = Run<2>(c,
                          "INSERT INTO research_profiles(user_id, record) VALUES($1, $2) "
                          "ON CONFLICT (user_id) DO UPDATE SET record = excluded.record, received = now()",
                          {user, record});
    return Ok(c, r, PGRES_COMMAND_OK, "storing a profile");
}

} // namespace

// The Lease gives the connection back on each way out, also after a failure, so a dropped
// connection returns to the pool and is tried again by its next user.
ResearchStore::Result PostgresResearchStore::StoreLine(std::string_view line) {
    Lease lease{*this, Take()};
    if (!Connected(lease.c)) return Result::Failed;
    return InsertLine(lease.c, line);
}

std::optional<bool> PostgresResearchStore::HasLine(std::string_view verifyForm) {
    Lease lease{*this, Take()};
    if (!Connected(lease.c)) return std::nullopt;
    return FindVerify(lease.c, verifyForm);
}

bool PostgresResearchStore::StoreProfile(std::string_view user, std::string_view record) {
    Lease lease{*this, Take()};
    if (!Connected(lease.c)) return false;
    return UpsertProfile(lease.c, user, record);
}

namespace {

// The statements of a batch, sent without waiting for each answer.
constexpr const char* insertLineSql =
    "INSERT INTO research_lines(digest, verify_digest, line) VALUES($1, $2, $3) ON CONFLICT (digest) DO NOTHING";
// These three statements repeat the SQL of InsertLine, FindVerify and UpsertProfile; a change to
// one copy belongs in the other too, or single requests and batches will behave differently.
constexpr const char* findVerifySql = "SELECT line FROM research_lines WHERE verify_digest = $1";
constexpr const char* upsertProfileSql =
    "INSERT INTO research_profiles(user_id, record) VALUES($1, $2) "
    "ON CONFLICT (user_id) DO UPDATE SET record = excluded.record, received = now()";

// True means only that the statement was queued. Its outcome comes later, from the matching call
// of Next.
template <std::size_t N>
bool Send(PGconn* c, const char* sql, const std::array<std::string_view, N>& params) {
    const BinaryParams<N> p(params);
    // libpq copies the values into its output buffer here.
    return PQsendQueryParams(c, sql, static_cast<int>(N), p.Types(), p.values.data(), p.lengths.data(), p.formats.data(),
                             1) == 1;
}

// The result of the next statement of the pipeline, and the end mark after it.
PgResult Next(PGconn* c) {
    PgResult r(PQgetResult(c), &PQclear);
    // In a pipeline a null follows each statement's results and has to be read before the next
    // statement's can be. The sync mark has no such null, so it is returned without a further
    // read.
    if (r && PQresultStatus(r.get()) != PGRES_PIPELINE_SYNC) PQclear(PQgetResult(c));
    return r;
}

} // namespace

// Outcome i belongs to operation i. For three operations six things are queued, BEGIN, the three
// statements, COMMIT and the sync, and Next is called six times to read them. The sending and
// reading loops must stay in step, or answers would be credited to the wrong operation.
std::vector<ResearchStore::Outcome> PostgresResearchStore::ApplyBatch(const std::vector<Operation>& operations) {
    std::vector<Outcome> outcomes(operations.size());
    Lease lease{*this, Take()};
    if (!Connected(lease.c)) return outcomes;
    PGconn* c = lease.c;
    // The whole batch goes out in one pipeline: BEGIN, every statement,
    // COMMIT, one sync; the answers are read after. One round trip to the
    // database per batch instead of one per line. The COMMIT's answer comes
    // once the database has synced it (synchronous_commit as the database is
    // set up; on by default).
    if (PQenterPipelineMode(c) != 1) {
        engine::Log::Error(std::string("research store: cannot start a pipeline: ") + PQerrorMessage(c));
        return outcomes;
    }
    std::vector<Digest::Bytes> verifyDigests(operations.size());
    bool sent = Send<0>(c, "BEGIN", {});
    for (std::size_t i = 0; i < operations.size() && sent; ++i) {
        const Operation& op = operations[i];
        switch (op.kind) {
        case Operation::Kind::Line: {
            const Digest::Bytes digest = Digest::Sha256(op.text);
            const Digest::Bytes verify = Digest::Sha256(Digest::VerifyForm(op.text));
            sent = Send<3>(c, insertLineSql, {View(digest), View(verify), op.text});
            break;
        }
        case Operation::Kind::Verify:
            // A Verify operation carries text that is already in VerifyForm, unlike a Line, whose
            // raw text is converted above.
            verifyDigests[i] = Digest::Sha256(op.text);
            sent = Send<1>(c, findVerifySql, {View(verifyDigests[i])});
            break;
        case Operation::Kind::Profile: sent = Send<2>(c, upsertProfileSql, {op.user, op.text}); break;
        }
    }
    sent = sent && Send<0>(c, "COMMIT", {}) && PQpipelineSync(c) == 1;
    if (!sent) {
        // Nothing can be read back in order any more: a new connection.
        engine::Log::Error(std::string("research store: sending a batch failed: ") + PQerrorMessage(c));
        PQreset(c);
        return outcomes;
    }
    bool ok = true;
    // Remembers the first failure and logs only that one. After it no outcome is filled in, but
    // the loop below still reads each result to reach the sync mark.
    auto expect = [&](const PgResult& r, ExecStatusType wanted, const char* what) {
        if (!ok) return false; // the rest of an aborted pipeline says only that
        ok = Ok(c, r, wanted, what);
        return ok;
    };
    expect(Next(c), PGRES_COMMAND_OK, "starting a transaction");
    for (std::size_t i = 0; i < operations.size(); ++i) {
        const Operation& op = operations[i];
        Outcome& out = outcomes[i];
        const PgResult r = Next(c);
        switch (op.kind) {
        case Operation::Kind::Line:
            if (expect(r, PGRES_COMMAND_OK, "storing a line"))
                out.result = std::string_view(PQcmdTuples(r.get())) == "1" ? Result::Stored : Result::Duplicate;
            break;
        case Operation::Kind::Verify:
            if (expect(r, PGRES_TUPLES_OK, "looking up a line")) {
                // For a lookup, Stored says only that the query ran; the answer itself is in
                // found. Statements run in order in one transaction, so a lookup also sees a line
                // inserted earlier in the same batch.
                out.result = Result::Stored;
                for (int row = 0; row < PQntuples(r.get()) && !out.found; ++row)
                    out.found = Digest::VerifyForm(Value(r.get(), row, 0)) == op.text;
            }
            break;
        case Operation::Kind::Profile:
            if (expect(r, PGRES_COMMAND_OK, "storing a profile")) out.result = Result::Stored;
            break;
        }
    }
    expect(Next(c), PGRES_COMMAND_OK, "committing");
    const PgResult sync = Next(c);
    const bool synced = sync && PQresultStatus(sync.get()) == PGRES_PIPELINE_SYNC;
    // Pipeline mode can be left only when the results have been read to the end. If that fails the
    // connection is reset and the batch reported as not done, even if the COMMIT got through; a
    // line sent again is then recognised by its digest as a duplicate.
    if (!synced || PQexitPipelineMode(c) != 1) {
        engine::Log::Error(std::string("research store: ending a batch failed: ") + PQerrorMessage(c));
        PQreset(c);
        return std::vector<Outcome>(operations.size());
    }
    // After an error the server skips what is queued up to the sync, the COMMIT included. Without
    // the ROLLBACK below, the connection would go back to the pool inside an aborted transaction
    // and refuse its next user's statements.
    if (ok) return outcomes;
    // A statement failed: the transaction is aborted and nothing of the
    // batch is stored; every request gets its error and the game retries.
    const PgResult r(PQexec(c, "ROLLBACK"), &PQclear);
    // A fresh vector, because outcomes may already say Stored for operations ahead of the one that
    // failed.
    return std::vector<Outcome>(operations.size());
}

// The whole result is in memory before the first visit, so a failed query visits nothing, and an
// empty table gives true without a visit. The connection stays leased during the visits: a visit
// that calls this store needs a second one, and with a pool of one would wait for ever.
bool PostgresResearchStore::ForEachLine(const std::function<void(const std::string& line)>& visit) {
    Lease lease{*this, Take()};
    if (!Connected(lease.c)) return false;
    const auto r = Run<0>(lease.c, "SELECT line FROM research_lines ORDER BY id", {});
    if (!Ok(lease.c, r, PGRES_TUPLES_OK, "reading the lines")) return false;
    for (int row = 0; row < PQntuples(r.get()); ++row) visit(Value(r.get(), row, 0));
    return true;
}

bool PostgresResearchStore::ForEachProfile(const std::function<void(const std::string& user, const std::string& record)>& visit) {
    Lease lease{*this, Take()};
    if (!Connected(lease.c)) return false;
    const auto r = Run<0>(lease.c, "SELECT user_id, record FROM research_profiles ORDER BY user_id", {});
    if (!Ok(lease.c, r, PGRES_TUPLES_OK, "reading the profiles")) return false;
    for (int row = 0; row < PQntuples(r.get()); ++row) visit(Value(r.get(), row, 0), Value(r.get(), row, 1));
    return true;
}

#else // built without libpq

// From here on the class is built without libpq. Open logs the reason and fails, and the other
// requests report failure just as they do when the database cannot be reached.
bool PostgresResearchStore::Available() { return false; }
PostgresResearchStore::~PostgresResearchStore() = default;
void PostgresResearchStore::Close() {}
bool PostgresResearchStore::Connected(pg_conn*) { return false; }
pg_conn* PostgresResearchStore::Connect() { return nullptr; }
pg_conn* PostgresResearchStore::Take() { return nullptr; }
void PostgresResearchStore::Give(pg_conn*) {}
std::vector<ResearchStore::Outcome> PostgresResearchStore::ApplyBatch(const std::vector<Operation>& operations) {
    // Still one outcome per operation, so a caller can index the answer by operation.
    return std::vector<Outcome>(operations.size());
}

bool PostgresResearchStore::Open(const std::string&, bool, int) {
    engine::Log::Error("research store: this build has no PostgreSQL support (libpq was not found)");
    return false;
}

ResearchStore::Result PostgresResearchStore::StoreLine(std::string_view) { return Result::Failed; }
// No value, not false: false would claim that the line is not stored.
std::optional<bool> PostgresResearchStore::HasLine(std::string_view) { return std::nullopt; }
bool PostgresResearchStore::StoreProfile(std::string_view, std::string_view) { return false; }
bool PostgresResearchStore::ForEachLine(const std::function<void(const std::string&)>&) { return false; }
bool PostgresResearchStore::ForEachProfile(const std::function<void(const std::string&, const std::string&)>&) { return false; }

#endif
