#include "app/server/PostgresResearchStore.h"

#include "engine/core/Log.h"

#if ALTUVO_WITH_POSTGRES

#include <libpq-fe.h>

#include <array>
#include <memory>

#include "app/server/Digest.h"

namespace {

constexpr Oid byteaType = 17;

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
PgResult Run(PGconn* c, const char* sql, const std::array<std::string_view, N>& params) {
    std::array<const char*, N> values{};
    std::array<int, N> lengths{};
    std::array<int, N> formats{};
    std::array<Oid, N> types{};
    for (std::size_t i = 0; i < N; ++i) {
        values[i] = params[i].data() ? params[i].data() : ""; // a null value would be SQL NULL
        lengths[i] = static_cast<int>(params[i].size());
        formats[i] = 1;
        types[i] = byteaType;
    }
    return PgResult(PQexecParams(c, sql, static_cast<int>(N), types.data(), values.data(), lengths.data(), formats.data(), 1),
                  &PQclear);
}

std::string_view View(const Digest::Bytes& d) { return {reinterpret_cast<const char*>(d.data()), d.size()}; }

std::string Value(const PGresult* r, int row, int column) {
    return std::string(PQgetvalue(r, row, column), static_cast<std::size_t>(PQgetlength(r, row, column)));
}

bool Ok(PGconn* c, const PgResult& r, ExecStatusType wanted, const char* what) {
    if (r && PQresultStatus(r.get()) == wanted) return true;
    engine::Log::Error(std::string("research store: ") + what + " failed: " + PQerrorMessage(c));
    return false;
}

} // namespace

bool PostgresResearchStore::Available() { return true; }

PostgresResearchStore::~PostgresResearchStore() { Close(); }

void PostgresResearchStore::Close() {
    if (connection) PQfinish(connection);
    connection = nullptr;
}

bool PostgresResearchStore::Open(const std::string& info, bool readOnly) {
    std::lock_guard lock(mutex);
    Close();
    connection = PQconnectdb(info.c_str());
    if (!connection || PQstatus(connection) != CONNECTION_OK) {
        engine::Log::Error(std::string("research store: cannot connect to PostgreSQL: ") +
                           (connection ? PQerrorMessage(connection) : "out of memory"));
        Close();
        return false;
    }
    // Notices ("relation already exists, skipping") are not worth a line each.
    PQsetNoticeProcessor(connection, [](void*, const char*) {}, nullptr);
    if (readOnly) return true;
    const PgResult r(PQexec(connection, schema), &PQclear);
    if (!Ok(connection, r, PGRES_COMMAND_OK, "creating the tables")) {
        Close();
        return false;
    }
    return true;
}

bool PostgresResearchStore::Connected() {
    if (!connection) return false;
    if (PQstatus(connection) == CONNECTION_OK) return true;
    PQreset(connection);
    if (PQstatus(connection) == CONNECTION_OK) return true;
    engine::Log::Error(std::string("research store: PostgreSQL connection lost: ") + PQerrorMessage(connection));
    return false;
}

ResearchStore::Result PostgresResearchStore::StoreLine(std::string_view line) {
    std::lock_guard lock(mutex);
    if (!Connected()) return Result::Failed;
    const Digest::Bytes digest = Digest::Sha256(line);
    const Digest::Bytes verify = Digest::Sha256(Digest::VerifyForm(line));
    const auto r = Run<3>(connection,
                          "INSERT INTO research_lines(digest, verify_digest, line) VALUES($1, $2, $3) "
                          "ON CONFLICT (digest) DO NOTHING",
                          {View(digest), View(verify), line});
    if (!Ok(connection, r, PGRES_COMMAND_OK, "storing a line")) return Result::Failed;
    return std::string_view(PQcmdTuples(r.get())) == "1" ? Result::Stored : Result::Duplicate;
}

std::optional<bool> PostgresResearchStore::HasLine(std::string_view verifyForm) {
    std::lock_guard lock(mutex);
    if (!Connected()) return std::nullopt;
    const Digest::Bytes verify = Digest::Sha256(verifyForm);
    const auto r = Run<1>(connection, "SELECT line FROM research_lines WHERE verify_digest = $1", {View(verify)});
    if (!Ok(connection, r, PGRES_TUPLES_OK, "looking up a line")) return std::nullopt;
    for (int row = 0; row < PQntuples(r.get()); ++row)
        if (Digest::VerifyForm(Value(r.get(), row, 0)) == verifyForm) return true;
    return false;
}

bool PostgresResearchStore::StoreProfile(std::string_view user, std::string_view record) {
    std::lock_guard lock(mutex);
    if (!Connected()) return false;
    const auto r = Run<2>(connection,
                          "INSERT INTO research_profiles(user_id, record) VALUES($1, $2) "
                          "ON CONFLICT (user_id) DO UPDATE SET record = excluded.record, received = now()",
                          {user, record});
    return Ok(connection, r, PGRES_COMMAND_OK, "storing a profile");
}

bool PostgresResearchStore::ForEachLine(const std::function<void(const std::string& line)>& visit) {
    std::lock_guard lock(mutex);
    if (!Connected()) return false;
    const auto r = Run<0>(connection, "SELECT line FROM research_lines ORDER BY id", {});
    if (!Ok(connection, r, PGRES_TUPLES_OK, "reading the lines")) return false;
    for (int row = 0; row < PQntuples(r.get()); ++row) visit(Value(r.get(), row, 0));
    return true;
}

bool PostgresResearchStore::ForEachProfile(const std::function<void(const std::string& user, const std::string& record)>& visit) {
    std::lock_guard lock(mutex);
    if (!Connected()) return false;
    const auto r = Run<0>(connection, "SELECT user_id, record FROM research_profiles ORDER BY user_id", {});
    if (!Ok(connection, r, PGRES_TUPLES_OK, "reading the profiles")) return false;
    for (int row = 0; row < PQntuples(r.get()); ++row) visit(Value(r.get(), row, 0), Value(r.get(), row, 1));
    return true;
}

#else // built without libpq

bool PostgresResearchStore::Available() { return false; }
PostgresResearchStore::~PostgresResearchStore() = default;
void PostgresResearchStore::Close() {}
bool PostgresResearchStore::Connected() { return false; }

bool PostgresResearchStore::Open(const std::string&, bool) {
    engine::Log::Error("research store: this build has no PostgreSQL support (libpq was not found)");
    return false;
}

ResearchStore::Result PostgresResearchStore::StoreLine(std::string_view) { return Result::Failed; }
std::optional<bool> PostgresResearchStore::HasLine(std::string_view) { return std::nullopt; }
bool PostgresResearchStore::StoreProfile(std::string_view, std::string_view) { return false; }
bool PostgresResearchStore::ForEachLine(const std::function<void(const std::string&)>&) { return false; }
bool PostgresResearchStore::ForEachProfile(const std::function<void(const std::string&, const std::string&)>&) { return false; }

#endif
