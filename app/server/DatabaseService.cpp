#include "app/server/DatabaseService.h"

#include <sqlite3.h>

#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/server/Digest.h"
#include "engine/core/Settings.h"
#include "engine/crypto/Crypto.h"

using json = nlohmann::ordered_json;

namespace {

// --- Results of one request ------------------------------------------------

struct Outcome {
    std::vector<std::string> results;
    std::string pdoException = "none";
    std::vector<std::string> sqlError = {"00000", "", ""};
};

struct RequestError {
    std::string state;
    std::string code;
    std::string message;
};

// An error of the database layer itself (cannot begin, commit, disk full):
// reported as pdoException, so the client retries.
struct LayerError {
    std::string message;
};

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string Quote(const std::string& identifier) {
    std::string out = "\"";
    for (char c : identifier) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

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

bool LayerFailure(int code) {
    const int primary = code & 0xFF;
    return primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_BUSY || primary == SQLITE_LOCKED ||
           primary == SQLITE_NOMEM || primary == SQLITE_CORRUPT || primary == SQLITE_CANTOPEN ||
           primary == SQLITE_READONLY || primary == SQLITE_NOTADB;
}

} // namespace

struct DatabaseService::Impl {
    sqlite3* db = nullptr;
    std::mutex mutex;
    std::map<std::string, std::set<std::string>> columns;   // allowed table -> its columns

    ~Impl() { sqlite3_close(db); }

    void Exec(const char* sql) {
        char* message = nullptr;
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
        const std::string text = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        if (rc != SQLITE_OK) throw LayerError{text};
    }

    // A JSON text holding an object of column -> value; "" counts as {}.
    json Object(const std::string& text, const char* what) const {
        if (Trim(text).empty()) return json::object();
        json value = json::parse(text, nullptr, false);
        if (value.is_discarded() || !value.is_object())
            throw RequestError{"22000", "", std::string(what) + " is not a JSON object"};
        return value;
    }

    void CheckColumns(const std::string& table, const json& object) const {
        const auto& known = columns.at(table);
        for (const auto& [name, value] : object.items()) {
            if (!known.count(name)) throw RequestError{"42S22", "", "unknown column in " + table};
            if (value.is_object() || value.is_array())
                throw RequestError{"22023", "", "a value must be a string, number, boolean or null"};
        }
    }

    struct Statement {
        sqlite3_stmt* s = nullptr;
        ~Statement() { sqlite3_finalize(s); }
    };

    void Bind(sqlite3_stmt* s, int index, const json& value) {
        if (value.is_null()) sqlite3_bind_null(s, index);
        else if (value.is_boolean()) sqlite3_bind_int(s, index, value.get<bool>() ? 1 : 0);
        else if (value.is_number_integer()) sqlite3_bind_int64(s, index, value.get<sqlite3_int64>());
        else if (value.is_number()) sqlite3_bind_double(s, index, value.get<double>());
        else {
            const std::string text = value.get<std::string>();
            sqlite3_bind_text64(s, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
    }

    [[noreturn]] void Fail(int rc) {
        const int extended = sqlite3_extended_errcode(db);
        const std::string message = sqlite3_errmsg(db);
        if (LayerFailure(rc)) throw LayerError{message};
        const bool constraint = (rc & 0xFF) == SQLITE_CONSTRAINT;
        throw RequestError{constraint ? "23000" : "HY000", std::to_string(extended), message};
    }

    // Runs one statement; rows of a select are appended as JSON object texts.
    int Run(const std::string& sql, const std::vector<json>& values, std::vector<std::string>* rows) {
        Statement st;
        const int prepared = sqlite3_prepare_v2(db, sql.c_str(), -1, &st.s, nullptr);
        if (prepared != SQLITE_OK) Fail(prepared);
        for (std::size_t i = 0; i < values.size(); ++i) Bind(st.s, static_cast<int>(i + 1), values[i]);
        for (;;) {
            const int rc = sqlite3_step(st.s);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) Fail(rc);
            if (!rows) continue;
            if (rows->size() >= maxRows) break;
            json row = json::object();
            for (int c = 0; c < sqlite3_column_count(st.s); ++c) {
                const char* name = sqlite3_column_name(st.s, c);
                switch (sqlite3_column_type(st.s, c)) {
                case SQLITE_INTEGER: row[name] = sqlite3_column_int64(st.s, c); break;
                case SQLITE_FLOAT: row[name] = sqlite3_column_double(st.s, c); break;
                case SQLITE_NULL: row[name] = nullptr; break;
                default: {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.s, c));
                    row[name] = std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(st.s, c)));
                }
                }
            }
            rows->push_back(row.dump(-1, ' ', false, json::error_handler_t::replace));
        }
        return sqlite3_changes(db);
    }

    std::string Where(const json& condition, std::vector<json>& values) {
        std::string sql;
        for (const auto& [name, value] : condition.items()) {
            sql += sql.empty() ? " WHERE " : " AND ";
            if (value.is_null()) {
                sql += Quote(name) + " IS NULL";
            } else {
                sql += Quote(name) + " = ?";
                values.push_back(value);
            }
        }
        return sql;
    }

    std::vector<std::string> Execute(const json& request) {
        const std::string type = request.value("type", "");
        const std::string table = request.value("dataType", "");
        if (!columns.count(table)) throw RequestError{"42S02", "", "table not available"};
        const json data = Object(request.value("dataJson", ""), "dataJson");
        const json condition = Object(request.value("conditionJson", ""), "conditionJson");
        CheckColumns(table, data);
        CheckColumns(table, condition);
        std::vector<json> values;
        std::vector<std::string> results;
        if (type == "insert") {
            if (data.empty()) throw RequestError{"42000", "", "insert needs dataJson values"};
            std::string names, marks;
            for (const auto& [name, value] : data.items()) {
                names += (names.empty() ? "" : ", ") + Quote(name);
                marks += marks.empty() ? "?" : ", ?";
                values.push_back(value);
            }
            const int changed = Run("INSERT INTO " + Quote(table) + " (" + names + ") VALUES (" + marks + ")", values, nullptr);
            results.push_back(json{{"rowCount", changed}, {"lastInsertId", sqlite3_last_insert_rowid(db)}}.dump());
        } else if (type == "select") {
            const std::string where = Where(condition, values);
            Run("SELECT * FROM " + Quote(table) + where + " LIMIT " + std::to_string(maxRows), values, &results);
        } else if (type == "update") {
            if (data.empty()) throw RequestError{"42000", "", "update needs dataJson values"};
            if (condition.empty()) throw RequestError{"42000", "", "update needs a conditionJson"};
            std::string sets;
            for (const auto& [name, value] : data.items()) {
                sets += (sets.empty() ? "" : ", ") + Quote(name) + " = ?";
                values.push_back(value);
            }
            const std::string where = Where(condition, values);
            const int changed = Run("UPDATE " + Quote(table) + " SET " + sets + where, values, nullptr);
            results.push_back(json{{"rowCount", changed}}.dump());
        } else if (type == "delete") {
            if (condition.empty()) throw RequestError{"42000", "", "delete needs a conditionJson"};
            const std::string where = Where(condition, values);
            const int changed = Run("DELETE FROM " + Quote(table) + where, values, nullptr);
            results.push_back(json{{"rowCount", changed}}.dump());
        } else {
            throw RequestError{"42000", "", "unknown function"};
        }
        return results;
    }

    // One batch: one transaction, a savepoint per request.
    std::vector<Outcome> Batch(const json& requests) {
        std::lock_guard lock(mutex);
        std::vector<Outcome> outcomes(requests.size());
        try {
            Exec("BEGIN IMMEDIATE");
            for (std::size_t i = 0; i < requests.size(); ++i) {
                Outcome& o = outcomes[i];
                Exec("SAVEPOINT request");
                try {
                    if (!requests[i].is_object()) throw RequestError{"22000", "", "a request must be an object"};
                    o.results = Execute(requests[i]);
                    Exec("RELEASE request");
                } catch (const RequestError& e) {
                    Exec("ROLLBACK TO request");
                    Exec("RELEASE request");
                    o.sqlError = {e.state, e.code, e.message};
                } catch (const json::exception&) {
                    Exec("ROLLBACK TO request");
                    Exec("RELEASE request");
                    o.sqlError = {"22000", "", "a request member has the wrong kind"};
                }
            }
            Exec("COMMIT");
        } catch (const LayerError& e) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            for (auto& o : outcomes) {
                o.results.clear();
                o.pdoException = e.message;
                o.sqlError = {"HY000", "", e.message};
            }
        }
        return outcomes;
    }
};

DatabaseService::Config DatabaseService::FromSettings(const std::filesystem::path& dataDir) {
    Config c;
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

bool DatabaseService::Open(std::string& error) {
    if (!Enabled(settings)) {
        error = "database service: db_user and db_password are not set";
        return false;
    }
    if (settings.path.empty() || settings.path[0] != '/') {
        error = "database service: db_path must start with '/'";
        return false;
    }
    std::error_code ec;
    if (!settings.file.parent_path().empty()) std::filesystem::create_directories(settings.file.parent_path(), ec);
    if (sqlite3_open_v2(settings.file.c_str(), &impl->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        error = "database service: cannot open " + settings.file.string();
        return false;
    }
    sqlite3_busy_timeout(impl->db, 5000);
    try {
        impl->Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
        if (!settings.schema.empty()) {
            std::ifstream in(settings.schema, std::ios::binary);
            if (!in) {
                error = "database service: cannot read the db_schema file " + settings.schema.string();
                return false;
            }
            std::ostringstream text;
            text << in.rdbuf();
            impl->Exec(text.str().c_str());
        }
    } catch (const LayerError& e) {
        error = "database service: " + e.message;
        return false;
    }
    for (const auto& table : settings.tables) {
        sqlite3_stmt* s = nullptr;
        std::set<std::string> names;
        if (sqlite3_prepare_v2(impl->db, "SELECT name FROM pragma_table_info(?)", -1, &s, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(s) == SQLITE_ROW) names.insert(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        }
        sqlite3_finalize(s);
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
    reply.body = answer.dump(-1, ' ', false, json::error_handler_t::replace);
    return reply;
}

HttpRoute DatabaseService::Route() {
    return HttpRoute{"POST", settings.path, [this](const HttpRequest& r) { return Handle(r); }};
}
