/*
 * Runs the database service's SQL over one libpq connection, which Open makes and the destructor
 * closes. Exec and Run pass their results through Check, and Fail turns an error into a
 * DatabaseError that blames either the request or the database layer. Run sends values apart from
 * the SQL text and turns result rows into JSON texts. A build without libpq gets the stand-alone
 * versions at the end, which report failure or an empty result.
 */
#include "app/server/PostgresDatabaseBackend.h"

#if ALTUVO_WITH_POSTGRES

#include <libpq-fe.h>

#include <memory>

namespace {

using PgResult = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Classes of SQLSTATE that say the database itself failed, not the request.
bool LayerState(const std::string& state) {
    // The first two characters are the class: "40001" gives "40", a transaction the server rolled
    // back, while "42P01" stays the request's own error. An empty state means the server sent
    // none, as when the connection is lost.
    const std::string c = state.substr(0, 2);
    return state.empty() || c == "08" || c == "53" || c == "57" || c == "58" || c == "XX" || c == "40";
}

// A null result has no fields, so the message then comes from the connection. Layer failures are
// sorted out first; after that every class 23 state is reported under one code, so 23505 becomes
// "23000" with "23505" passed along as the last argument.
[[noreturn]] void Fail(PGconn* connection, const PGresult* result) {
    const char* field = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const std::string state = field ? field : "";
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const std::string message = primary ? primary : PQerrorMessage(connection);
    if (LayerState(state)) throw DatabaseError::Layer(message);
    if (state.rfind("23", 0) == 0) throw DatabaseError::Request("23000", message, state);
    throw DatabaseError::Request(state, message, state);
}

void Check(PGconn* connection, const PgResult& result) {
    // libpq returns a null result when it could not even build one, for example out of memory;
    // that counts as a fatal error.
    const auto status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Fail(connection, result.get());
}

} // namespace

PostgresDatabaseBackend::~PostgresDatabaseBackend() {
    // libpq wants PQfinish even for a connection that failed to open, so Open can leave such an
    // object here.
    if (connection) PQfinish(connection);
}

bool PostgresDatabaseBackend::Available() { return true; }

bool PostgresDatabaseBackend::Open(std::string& error) {
    connection = PQconnectdb(connectionString.c_str());
    if (!connection || PQstatus(connection) != CONNECTION_OK) {
        // libpq's message names the server, never the password.
        error = std::string("cannot connect to PostgreSQL: ") + (connection ? PQerrorMessage(connection) : "out of memory");
        while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
        return false;
    }
    // Keeps notices quiet, such as the one for CREATE TABLE IF NOT EXISTS on a table that is
    // there. The result is not checked, so a failure here does not fail Open.
    PgResult quiet(PQexec(connection, "SET client_min_messages = warning"), &PQclear);
    return true;
}

void PostgresDatabaseBackend::Recover() {
    // A working connection is left alone; PQreset closes a broken one and connects again with the
    // same parameters.
    if (connection && PQstatus(connection) != CONNECTION_OK) PQreset(connection);
}

void PostgresDatabaseBackend::Exec(const std::string& sql) {
    PgResult result(PQexec(connection, sql.c_str()), &PQclear);
    try {
        Check(connection, result);
    } catch (DatabaseError& e) {
        e.layer = true;   // the service's own statements: a failure is the database's
        throw;
    }
}

// The table name is compared as a bound value, within the current schema only. An unknown table
// and a failed query both give an empty set.
std::set<std::string> PostgresDatabaseBackend::Columns(const std::string& table) {
    std::set<std::string> names;
    const char* params[] = {table.c_str()};
    PgResult result(PQexecParams(connection,
                                 "SELECT column_name FROM information_schema.columns "
                                 "WHERE table_schema = current_schema() AND table_name = $1",
                                 1, nullptr, params, nullptr, nullptr, 0),
                    &PQclear);
    if (!result || PQresultStatus(result.get()) != PGRES_TUPLES_OK) return names;
    for (int r = 0; r < PQntuples(result.get()); ++r) names.insert(PQgetvalue(result.get(), r, 0));
    return names;
}

long long PostgresDatabaseBackend::Run(const std::string& sql, const std::vector<Value>& values,
                                       std::vector<std::string>* rows, std::size_t maxRows) {
    // Both vectors get their full size up front, because params points into the strings of texts
    // and a reallocation could move them. A null value keeps its nullptr, which libpq sends as SQL
    // NULL; the number 12 goes as the text "12". No types are given, so the server infers them.
    std::vector<std::string> texts(values.size());
    std::vector<const char*> params(values.size(), nullptr);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const Value& v = values[i];
        if (v.is_null()) continue;
        if (v.is_boolean()) texts[i] = v.get<bool>() ? "1" : "0";
        else if (v.is_string()) texts[i] = v.get<std::string>();
        else texts[i] = v.dump();
        params[i] = texts[i].c_str();
    }
    PgResult result(PQexecParams(connection, sql.c_str(), static_cast<int>(params.size()), nullptr, params.data(),
                                 nullptr, nullptr, 0),
                    &PQclear);
    Check(connection, result);
    if (rows) {
        const PGresult* r = result.get();
        // The cap counts rows already in the vector and limits only the conversion: libpq has the
        // whole result in memory by now.
        for (int t = 0; t < PQntuples(r) && rows->size() < maxRows; ++t) {
            Value row = Value::object();
            for (int c = 0; c < PQnfields(r); ++c) {
                const char* name = PQfname(r, c);
                if (PQgetisnull(r, t, c)) {
                    row[name] = nullptr;
                    continue;
                }
                const std::string text = PQgetvalue(r, t, c);
                // Values arrive as text, so the column's type OID picks the JSON type; types not
                // listed, such as dates, stay strings.
                switch (PQftype(r, c)) {
                case 20: case 21: case 23: row[name] = std::stoll(text); break;           // int8, int2, int4
                case 700: case 701: case 1700: row[name] = std::stod(text); break;        // float4, float8, numeric
                case 16: row[name] = text == "t"; break;                                  // bool
                default: row[name] = text;
                }
            }
            // Bytes that are not valid UTF-8 are replaced, where the default handler would throw.
            rows->push_back(row.dump(-1, ' ', false, Value::error_handler_t::replace));
        }
    }
    // For a SELECT this is the number of rows the query returned, not the capped one: 1500 rows
    // with a maxRows of 1000 store 1000 and return 1500. Commands without a count give an empty
    // text, hence 0.
    const char* changed = PQcmdTuples(result.get());
    return changed && *changed ? std::stoll(changed) : 0;
}

#else

PostgresDatabaseBackend::~PostgresDatabaseBackend() = default;
// Lets a caller find out that PostgreSQL is not built in before it tries Open.
bool PostgresDatabaseBackend::Available() { return false; }
bool PostgresDatabaseBackend::Open(std::string& error) {
    error = "this build has no PostgreSQL client library (libpq)";
    return false;
}
void PostgresDatabaseBackend::Recover() {}
void PostgresDatabaseBackend::Exec(const std::string&) { throw DatabaseError::Layer("no PostgreSQL"); }
std::set<std::string> PostgresDatabaseBackend::Columns(const std::string&) { return {}; }
long long PostgresDatabaseBackend::Run(const std::string&, const std::vector<Value>&, std::vector<std::string>*,
                                       std::size_t) {
    throw DatabaseError::Layer("no PostgreSQL");
}

#endif
