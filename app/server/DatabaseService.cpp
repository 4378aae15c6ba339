/*
 * Answers database requests sent over HTTP. Route ties the path to Handle; Answer checks the
 * credentials, parses the body and passes its requestArray to Batch, which runs the requests in
 * one transaction under a lock, while Execute turns each into a statement with bound values.
 * Answer then builds one response per request, in the same order. Open must succeed first: it
 * picks the backend and records the columns of the allowed tables, against which the requests are
 * checked. Request errors stay with their request, layer errors fail the whole batch.
 */
#include "app/server/DatabaseService.h"

#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/server/DatabaseBackend.h"
#include "app/server/Digest.h"
#include "app/server/PostgresDatabaseBackend.h"
#include "app/server/SqliteDatabaseBackend.h"
#include "engine/core/Settings.h"
#include "engine/crypto/Crypto.h"

using json = nlohmann::ordered_json;

namespace {

// --- Results of one request ------------------------------------------------

struct Outcome {
    std::vector<std::string> results;
    // The defaults describe success, so a request that goes through needs only its results filled
    // in.
    std::string pdoException = "none";
    std::vector<std::string> sqlError = {"00000", "", ""};
};

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Doubles a quote inside the name, so a"b becomes "a""b" and cannot end the identifier early.
// Identifiers cannot be bound as values, so they have to be quoted into the statement text.
std::string Quote(const std::string& identifier) {
    std::string out = "\"";
    for (char c : identifier) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// A Latin-1 byte is the code point of the same number, so two UTF-8 bytes are enough for the upper
// half: 0xE9 becomes 0xC3 0xA9.
std::string Latin1ToUtf8(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

// Open fills backend and columns without taking the mutex, so it has to finish before the first
// batch; after that columns is only read. The mutex keeps the transaction of one batch from mixing
// with another on the shared backend.
struct DatabaseService::Impl {
    std::unique_ptr<DatabaseBackend> backend;
    std::mutex mutex;
    std::map<std::string, std::set<std::string>> columns;   // allowed table -> its columns

    // A JSON text holding an object of column -> value; "" counts as {}.
    json Object(const std::string& text, const char* what) const {
        if (Trim(text).empty()) return json::object();
        // With exceptions off, bad text gives a discarded value, so the client is told which
        // member was wrong instead of getting the general message in Batch.
        json value = json::parse(text, nullptr, false);
        if (value.is_discarded() || !value.is_object())
            throw DatabaseError::Request("22000", std::string(what) + " is not a JSON object");
        return value;
    }

    // The table must already be known, as Execute makes sure, or at would throw. Refusing unknown
    // names means that just names the database itself reported get into a statement.
    void CheckColumns(const std::string& table, const json& object) const {
        const auto& known = columns.at(table);
        for (const auto& [name, value] : object.items()) {
            if (!known.count(name)) throw DatabaseError::Request("42S22", "unknown column in " + table);
            if (value.is_object() || value.is_array())
                throw DatabaseError::Request("22023", "a value must be a string, number, boolean or null");
        }
    }

    // The marker takes the number of the value just added, so calls have to come in the order in
    // which the markers stand in the statement.
    std::string Mark(std::vector<json>& values, const json& value) {
        values.push_back(value);
        return backend->Placeholder(static_cast<int>(values.size()));
    }

    // Null becomes IS NULL, since "= NULL" matches no row, and it binds no value. A condition with
    // user "x" and session null gives WHERE "user" = marker AND "session" IS NULL, with one bound
    // value. An empty condition gives an empty text, so a select then reads from the whole table.
    std::string Where(const json& condition, std::vector<json>& values) {
        std::string sql;
        for (const auto& [name, value] : condition.items()) {
            sql += sql.empty() ? " WHERE " : " AND ";
            sql += value.is_null() ? Quote(name) + " IS NULL" : Quote(name) + " = " + Mark(values, value);
        }
        return sql;
    }

    // Table, JSON texts and columns are checked before a statement is built. The results are JSON
    // texts: one per row for a select, a single one with rowCount for the other types.
    std::vector<std::string> Execute(const json& request) {
        const std::string type = request.value("type", "");
        const std::string table = request.value("dataType", "");
        if (!columns.count(table)) throw DatabaseError::Request("42S02", "table not available");
        const json data = Object(request.value("dataJson", ""), "dataJson");
        const json condition = Object(request.value("conditionJson", ""), "conditionJson");
        CheckColumns(table, data);
        CheckColumns(table, condition);
        std::vector<json> values;
        std::vector<std::string> results;
        if (type == "insert") {
            if (data.empty()) throw DatabaseError::Request("42000", "insert needs dataJson values");
            std::string names, marks;
            for (const auto& [name, value] : data.items()) {
                names += (names.empty() ? "" : ", ") + Quote(name);
                marks += (marks.empty() ? "" : ", ") + Mark(values, value);
            }
            const long long changed = backend->Run(
                "INSERT INTO " + Quote(table) + " (" + names + ") VALUES (" + marks + ")", values, nullptr, 0);
            json result{{"rowCount", changed}};
            if (const auto id = backend->LastInsertId()) result["lastInsertId"] = *id;
            results.push_back(result.dump());
        } else if (type == "select") {
            const std::string where = Where(condition, values);
            backend->Run("SELECT * FROM " + Quote(table) + where + " LIMIT " + std::to_string(maxRows), values, &results,
                         maxRows);
        } else if (type == "update") {
            if (data.empty()) throw DatabaseError::Request("42000", "update needs dataJson values");
            // With an empty condition Where would return nothing and the update would change every
            // row, so it is refused here; delete does the same.
            if (condition.empty()) throw DatabaseError::Request("42000", "update needs a conditionJson");
            std::string sets;
            for (const auto& [name, value] : data.items())
                sets += (sets.empty() ? "" : ", ") + Quote(name) + " = " + Mark(values, value);
            // Built after the SET list because its markers follow in the statement: two set values
            // take markers 1 and 2, the first condition value takes 3.
            const std::string where = Where(condition, values);
            results.push_back(json{{"rowCount", backend->Run("UPDATE " + Quote(table) + " SET " + sets + where, values,
                                                             nullptr, 0)}}
                                  .dump());
        } else if (type == "delete") {
            if (condition.empty()) throw DatabaseError::Request("42000", "delete needs a conditionJson");
            const std::string where = Where(condition, values);
            results.push_back(
                json{{"rowCount", backend->Run("DELETE FROM " + Quote(table) + where, values, nullptr, 0)}}.dump());
        } else {
            throw DatabaseError::Request("42000", "unknown function");
        }
        return results;
    }

    // ROLLBACK TO undoes the work but leaves the savepoint in place, so it is released as well
    // before the next request sets one of the same name.
    void Undo() {
        backend->Exec("ROLLBACK TO SAVEPOINT request");
        backend->Exec("RELEASE SAVEPOINT request");
    }

    // One batch: one transaction, a savepoint per request.
    std::vector<Outcome> Batch(const json& requests) {
        std::lock_guard lock(mutex);
        // Sized before anything can fail, so even a failed BEGIN gives one outcome per request.
        std::vector<Outcome> outcomes(requests.size());
        try {
            backend->Recover();
            backend->Exec("BEGIN");
            for (std::size_t i = 0; i < requests.size(); ++i) {
                Outcome& o = outcomes[i];
                backend->Exec("SAVEPOINT request");
                try {
                    if (!requests[i].is_object()) throw DatabaseError::Request("22000", "a request must be an object");
                    o.results = Execute(requests[i]);
                    backend->Exec("RELEASE SAVEPOINT request");
                } catch (const DatabaseError& e) {
                    // Rethrown to the outer catch, a layer error ends the batch. Any other error
                    // costs just this request; the work of the earlier ones stays in the
                    // transaction.
                    if (e.layer) throw;
                    Undo();
                    o.results.clear();
                    o.sqlError = {e.state, e.code, e.message};
                } catch (const json::exception&) {
                    // Reached, for instance, by a "type" of 5: value throws when the member exists
                    // but is not a string.
                    Undo();
                    o.results.clear();
                    o.sqlError = {"22000", "", "a request member has the wrong kind"};
                }
            }
            backend->Exec("COMMIT");
        } catch (const DatabaseError& e) {
            try {
                backend->Exec("ROLLBACK");
            } catch (const DatabaseError&) {
            }
            // The rollback also took back requests that had already succeeded, so all of them
            // report the failure and none keeps its results.
            for (auto& o : outcomes) {
                o.results.clear();
                o.pdoException = e.message;
                o.sqlError = {"HY000", "", e.message};
            }
        }
        return outcomes;
    }
};

DatabaseService::Config DatabaseService::FromSettings(const std::filesystem::path& dataDir, const std::string& postgres) {
    Config c;
    c.postgres = postgres;
    c.user = engine::Settings::Get("server", "db_user");
    c.password = engine::Settings::Get("server", "db_password");
    const std::string path = Trim(engine::Settings::Get("server", "db_path"));
    if (!path.empty()) c.path = path;
    std::stringstream list(engine::Settings::Get("server", "db_tables"));
    for (std::string name; std::getline(list, name, ',');)
        if (!Trim(name).empty()) c.tables.push_back(Trim(name));
    c.file = dataDir / fileName;
    const std::string schema = Trim(engine::Settings::Get("server", "db_schema"));
    if (!schema.empty()) c.schema = schema;
    return c;
}

DatabaseService::DatabaseService(Config config) : settings(std::move(config)), impl(std::make_unique<Impl>()) {}

DatabaseService::~DatabaseService() = default;

// The schema script runs before the columns are read, so db_tables can name tables it creates. It
// runs at every Open and has to cope with tables that already exist. Columns added to a table
// later stay unknown until Open runs again.
bool DatabaseService::Open(std::string& error) {
    if (!Enabled(settings)) {
        error = "database service: db_user and db_password are not set";
        return false;
    }
    if (settings.path.empty() || settings.path[0] != '/') {
        error = "database service: db_path must start with '/'";
        return false;
    }
    if (settings.postgres.empty()) impl->backend = std::make_unique<SqliteDatabaseBackend>(settings.file);
    else impl->backend = std::make_unique<PostgresDatabaseBackend>(settings.postgres);
    if (std::string why; !impl->backend->Open(why)) {
        error = "database service: " + why;
        return false;
    }
    try {
        if (!settings.schema.empty()) {
            std::ifstream in(settings.schema, std::ios::binary);
            if (!in) {
                error = "database service: cannot read the db_schema file " + settings.schema.string();
                return false;
            }
            std::ostringstream text;
            text << in.rdbuf();
            impl->backend->Exec(text.str());
        }
    } catch (const DatabaseError& e) {
        error = "database service: the db_schema file failed: " + e.message;
        return false;
    }
    for (const auto& table : settings.tables) {
        auto names = impl->backend->Columns(table);
        if (names.empty()) {
            error = "database service: the table " + table + " of db_tables does not exist";
            return false;
        }
        impl->columns[table] = std::move(names);
    }
    return true;
}

bool DatabaseService::Authorized(const HttpRequest& request) const {
    const std::string header = Trim(request.Header("Authorization"));
    if (header.size() < 6) return false;
    std::string scheme = header.substr(0, 6);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "basic ") return false;
    const auto decoded = engine::Crypto::Base64Decode(Trim(header.substr(6)));
    if (!decoded) return false;
    const std::string pair(decoded->begin(), decoded->end());
    // The first colon splits the pair: "lab:x:y" is user "lab" with password "x:y", so a password
    // may hold colons but a user name may not.
    const auto colon = pair.find(':');
    if (colon == std::string::npos) return false;
    // RFC 7617 leaves the charset open: ISO-8859-1 by tradition, UTF-8 when
    // the client says so. The settings are UTF-8, so both readings are
    // compared, every time, and so is each part: the time taken says nothing
    // about which one failed.
    const std::string user = pair.substr(0, colon);
    const std::string password = pair.substr(colon + 1);
    const bool utf8 = Digest::SameSecret(user, settings.user) & Digest::SameSecret(password, settings.password);
    const bool latin1 = Digest::SameSecret(Latin1ToUtf8(user), settings.user) &
                        Digest::SameSecret(Latin1ToUtf8(password), settings.password);
    return utf8 | latin1;
}

// The last stop for exceptions that Batch does not turn into outcomes. The client gets a fixed
// text without the cause.
HttpReply DatabaseService::Handle(const HttpRequest& request) {
    try {
        return Answer(request);
    } catch (...) {
        HttpReply reply;
        reply.status = 500;
        reply.body = "the database service failed\n";
        return reply;
    }
}

HttpReply DatabaseService::Answer(const HttpRequest& request) {
    HttpReply reply;
    if (!Authorized(request)) {
        reply.status = 401;
        reply.body = "authentication required\n";
        reply.headers.push_back({"WWW-Authenticate", "Basic realm=\"altuvo-database\""});
        return reply;
    }
    const json body = json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object() || !body.contains("requestArray") || !body["requestArray"].is_array()) {
        reply.status = 400;
        reply.body = "the body must be a Requests record (JSON with a requestArray)\n";
        return reply;
    }
    const json& requests = body["requestArray"];
    const auto outcomes = impl->Batch(requests);
    json answer = json::object();
    answer["receivedJson"] = request.body;
    json responses = json::array();
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        json r = json::object();
        const json& in = requests[i];
        // contains has to come first, as [] on a const object requires the key to exist. A missing
        // or non-string member is echoed as "".
        r["type"] = in.is_object() && in.contains("type") && in["type"].is_string() ? in["type"] : json("");
        r["dataType"] = in.is_object() && in.contains("dataType") && in["dataType"].is_string() ? in["dataType"] : json("");
        r["dataJson"] = outcomes[i].results;
        r["pdoException"] = outcomes[i].pdoException;
        r["sqlError"] = outcomes[i].sqlError;
        responses.push_back(std::move(r));
    }
    answer["responseArray"] = std::move(responses);
    answer["debugMessages"] = json::array();
    reply.contentType = "application/json; charset=utf-8";
    // The batch is already committed here. A stored text that is not UTF-8 is replaced, because
    // the default handler would throw and Handle would answer 500 for finished work.
    reply.body = answer.dump(-1, ' ', false, json::error_handler_t::replace);
    return reply;
}

// The handler keeps this pointer, so the service has to outlive the route and stay at its address.
HttpRoute DatabaseService::Route() {
    return HttpRoute{"POST", settings.path, [this](const HttpRequest& r) { return Handle(r); }};
}
