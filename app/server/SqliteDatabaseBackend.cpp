/*
 * Runs SQL on one SQLite connection and turns failures into DatabaseError: the layer kind for
 * trouble with the file, a lock or memory, the request kind for other errors of a statement. Open
 * has to succeed first, since the other calls use the connection it makes. Run takes one statement
 * with bound values and gives each row back as the text of a JSON object, while Exec takes plain
 * scripts and reports whatever fails in them as a layer error.
 */
#include "app/server/SqliteDatabaseBackend.h"

#include <sqlite3.h>

namespace {

// The low byte of an extended code is its primary code: SQLITE_IOERR_READ, 266, gives 10, which is
// SQLITE_IOERR.
bool LayerFailure(int code) {
    const int primary = code & 0xFF;
    return primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_BUSY || primary == SQLITE_LOCKED ||
           primary == SQLITE_NOMEM || primary == SQLITE_CORRUPT || primary == SQLITE_CANTOPEN ||
           primary == SQLITE_READONLY || primary == SQLITE_NOTADB;
}

// Finalizes on every way out of a scope, the throw from Fail included; a null statement does no
// harm.
struct Statement {
    sqlite3_stmt* s = nullptr;
    ~Statement() { sqlite3_finalize(s); }
};

} // namespace

SqliteDatabaseBackend::~SqliteDatabaseBackend() { sqlite3_close(db); }

bool SqliteDatabaseBackend::Open(std::string& error) {
    std::error_code ec;
    if (!file.parent_path().empty()) std::filesystem::create_directories(file.parent_path(), ec);
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
        SQLITE_OK) {
        error = "cannot open " + file.string();
        return false;
    }
    sqlite3_busy_timeout(db, 5000);
    try {
        Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
    } catch (const DatabaseError& e) {
        error = e.message;
        return false;
    }
    return true;
}

void SqliteDatabaseBackend::Exec(const std::string& sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    const std::string text = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    if (rc != SQLITE_OK) throw DatabaseError::Layer(text);
}

std::set<std::string> SqliteDatabaseBackend::Columns(const std::string& table) {
    std::set<std::string> names;
    Statement st;
    if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info(?)", -1, &st.s, nullptr) != SQLITE_OK) return names;
    sqlite3_bind_text(st.s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st.s) == SQLITE_ROW) names.insert(reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0)));
    return names;
}

void SqliteDatabaseBackend::Fail(int rc) {
    // Code and message are read before the throw, while the failed call is still the connection's
    // latest; unwinding then finalizes the statement.
    const int extended = sqlite3_extended_errcode(db);
    const std::string message = sqlite3_errmsg(db);
    if (LayerFailure(rc)) throw DatabaseError::Layer(message);
    const bool constraint = (rc & 0xFF) == SQLITE_CONSTRAINT;
    throw DatabaseError::Request(constraint ? "23000" : "HY000", message, std::to_string(extended));
}

long long SqliteDatabaseBackend::Run(const std::string& sql, const std::vector<Value>& values,
                                     std::vector<std::string>* rows, std::size_t maxRows) {
    Statement st;
    const int prepared = sqlite3_prepare_v2(db, sql.c_str(), -1, &st.s, nullptr);
    if (prepared != SQLITE_OK) Fail(prepared);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int index = static_cast<int>(i + 1);
        const Value& v = values[i];
        // Integers are tested before is_number, which accepts them too and would bind them as
        // doubles.
        if (v.is_null()) sqlite3_bind_null(st.s, index);
        else if (v.is_boolean()) sqlite3_bind_int(st.s, index, v.get<bool>() ? 1 : 0);
        else if (v.is_number_integer()) sqlite3_bind_int64(st.s, index, v.get<sqlite3_int64>());
        else if (v.is_number()) sqlite3_bind_double(st.s, index, v.get<double>());
        else {
            const std::string text = v.get<std::string>();
            sqlite3_bind_text64(st.s, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
    }
    for (;;) {
        const int rc = sqlite3_step(st.s);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) Fail(rc);
        if (!rows) continue;
        // Checked after the step: with maxRows 2, the third row is fetched but not added.
        if (rows->size() >= maxRows) break;
        Value row = Value::object();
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
        // Bytes that are not valid UTF-8, as a blob may hold, become replacement characters; the
        // default handler would throw.
        rows->push_back(row.dump(-1, ' ', false, Value::error_handler_t::replace));
    }
    return sqlite3_changes(db);
}

std::optional<long long> SqliteDatabaseBackend::LastInsertId() { return sqlite3_last_insert_rowid(db); }
