/*
 * Builds the server's options from built-in defaults, the settings and the command line, each
 * overriding the one before. Parse first walks the arguments and only collects their values, then
 * loads the settings and passes both sources through Apply, so a value meets the same range checks
 * wherever it came from. The checks that need several options together, such as token against bind
 * address, come last, when the values are final. Any failure puts a message in error and returns
 * nullopt, so a caller never gets half-checked options.
 */
#include "app/server/ServerOptions.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cctype>
#include <charconv>
#include <fstream>
#include <cstdlib>
#include <cstring>
#include <map>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace {

constexpr const char* section = "server";

// Accepts only a text that is a number from end to end: "80x" stops before the end and is refused,
// as are an empty text, a leading blank or plus sign, and a number too large for long long. Both
// limits are allowed values. On failure out keeps its old value.
bool WholeNumber(const std::string& text, long long low, long long high, long long& out) {
    long long n = 0;
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, n);
    if (ec != std::errc() || p != end || n < low || n > high) return false;
    out = n;
    return true;
}

// Options that take a value, with the settings key each one stands for.
const std::map<std::string, std::string>& ValueOptions() {
    // The empty key of --settings marks it as no setting at all: Parse takes its value as the file
    // to load instead of handing it to Apply.
    static const std::map<std::string, std::string> options = {
        {"--bind", "bind"},         {"--port", "port"},       {"--token", "token"},
        {"--data-dir", "data_dir"}, {"--max-body", "max_body"}, {"--threads", "threads"},
        {"--storage", "storage"},   {"--settings", ""},
        {"--web-root", "web_root"},
    };
    return options;
}

// Parse looks up just these names in the settings, and Apply silently accepts a name it does not
// know. A new setting therefore needs an entry here and a branch in Apply; without the entry its
// value in the file is ignored with no message.
constexpr const char* settingKeys[] = {"bind", "port", "token", "data_dir", "max_body",
                                       "threads", "test_text", "storage", "postgres",
                                       // deployment and limits
                                       "token_file", "development_token", "max_connections", "max_connections_per_address",
                                       "head_timeout", "body_timeout", "idle_timeout", "keepalive_requests",
                                       "max_head_bytes", "max_headers", "stop_timeout", "store_timeout_ms",
                                       "postgres_pool", "log_file", "web_root"};

// Tokens shorter than this are refused on a non-loopback bind.
constexpr std::size_t minimumPublicToken = 16;

} // namespace

const char* ServerOptions::Usage() {
    return "usage: altuvo-research-server serve [--settings FILE] [--bind ADDRESS] [--port P] [--token T]\n"
           "                                    [--data-dir D] [--max-body BYTES] [--threads N]\n"
           "                                    [--storage sqlite|postgres] [--web-root DIR]\n"
           "       altuvo-research-server dump [--settings FILE] [--data-dir D] [--profiles]\n"
           "                                   [--storage sqlite|postgres]\n"
           "       altuvo-research-server export --csv [--settings FILE] [--data-dir D] [--profiles]\n"
           "                                   [--storage sqlite|postgres]\n"
           "       altuvo-research-server export --csv --events | --crash-reports [--settings FILE] [--data-dir D]\n"
           "       altuvo-research-server stats [--settings FILE] [--data-dir D] [--storage sqlite|postgres]\n"
           "Settings: [server] of settings/research-server.ini; ALTUVO_SERVER_<KEY> overrides any of them\n"
           "(prefer ALTUVO_SERVER_TOKEN to --token: the command line is visible to other users).\n";
}

std::filesystem::path ServerOptions::DefaultSettingsFile() {
    const std::filesystem::path relative = std::filesystem::path("settings") / "research-server.ini";
    // A content folder named in the environment is taken without checking that the file exists.
    // The built copy is used only if it is there, and the source tree is the last resort.
    if (const char* content = std::getenv("ALTUVO_CONTENT_DIR"); content && *content) return content / relative;
    std::error_code ec;
    const std::filesystem::path built = std::filesystem::path(ALTUVO_CONTENT_OUT) / relative;
    if (std::filesystem::exists(built, ec)) return built;
    return std::filesystem::path(ALTUVO_SOURCE_DIR) / "content" / relative;
}

// Decides whether the strict token rules of Parse apply. No name but localhost is looked up, so
// any other host name counts as reachable from outside, which is the stricter answer.
bool ServerOptions::Loopback(const std::string& address) {
    if (address == "localhost") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return inet_pton(AF_INET6, address.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

std::filesystem::path ServerOptions::DefaultDataDir() {
    // Beside the game's own data folder, never inside it: removing the game's
    // data must not remove a study's.
    const std::filesystem::path relative = std::filesystem::path("altuvo-research-server");
    // A variable that is set but empty counts as unset. With neither variable the path returned is
    // empty, which Parse turns into an error for SQLite storage.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return data / relative;
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".local" / "share" / relative;
    return {};
}

// Sets one option from its text, for settings and command line alike. Text options are taken as
// they are, numbers are checked against a range, and on failure the option keeps its earlier
// value.
bool ServerOptions::Apply(const std::string& key, const std::string& value, std::string& error) {
    long long n = 0;
    // Leaves the number in n for the branch that called it, or fills in error. For port, "70000"
    // gives "port must be a whole number from 0 to 65535".
    auto number = [&](long long low, long long high) {
        if (WholeNumber(value, low, high, n)) return true;
        error = key + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high);
        return false;
    };
    if (key == "bind") bindAddress = value;
    else if (key == "token") token = value;
    else if (key == "data_dir") dataDir = value;
    else if (key == "test_text") testText = value;
    else if (key == "postgres") postgres = value;
    else if (key == "web_root") webRoot = value;
    else if (key == "port") {
        if (!number(0, 65535)) return false;
        port = static_cast<int>(n);
    } else if (key == "max_body") {
        // From 1 KiB to 64 MiB, which is 67108864 bytes.
        if (!number(1024, 64LL << 20)) return false;
        maxBody = static_cast<std::size_t>(n);
    } else if (key == "threads") {
        if (!number(1, 256)) return false;
        threads = static_cast<int>(n);
    } else if (key == "token_file") {
        tokenFile = value;
    } else if (key == "development_token") {
        developmentToken = value;
    } else if (key == "log_file") {
        logFile = value;
    } else if (key == "max_connections") {
        if (!number(1, 100000)) return false;
        limits.maxConnections = static_cast<int>(n);
    } else if (key == "max_connections_per_address") {
        if (!number(0, 100000)) return false;
        limits.maxConnectionsPerAddress = static_cast<int>(n);
    } else if (key == "head_timeout") {
        if (!number(1, 3600)) return false;
        // Given in seconds but kept in milliseconds; chrono converts, so 10 is stored as 10000.
        // The body and stop timeouts work the same way.
        limits.headTimeout = std::chrono::seconds(n);
    } else if (key == "body_timeout") {
        if (!number(1, 3600)) return false;
        limits.bodyTimeout = std::chrono::seconds(n);
    } else if (key == "idle_timeout") {
        if (!number(1, 3600)) return false;
        limits.idleTimeout = static_cast<int>(n);
    } else if (key == "keepalive_requests") {
        if (!number(1, 1000000)) return false;
        limits.keepAliveRequests = static_cast<int>(n);
    } else if (key == "max_head_bytes") {
        if (!number(1024, 1 << 20)) return false;
        limits.maxHeadBytes = static_cast<std::size_t>(n);
    } else if (key == "max_headers") {
        if (!number(8, 10000)) return false;
        limits.maxHeaders = static_cast<int>(n);
    } else if (key == "stop_timeout") {
        if (!number(0, 3600)) return false;
        limits.stopTimeout = std::chrono::seconds(n);
    } else if (key == "store_timeout_ms") {
        // Unlike the other timeouts this one is given in milliseconds, as its name says.
        if (!number(50, 600000)) return false;
        storeTimeout = std::chrono::milliseconds(n);
    } else if (key == "postgres_pool") {
        if (!number(1, 64)) return false;
        postgresPool = static_cast<int>(n);
    } else if (key == "storage") {
        // The spelling must match exactly: "SQLite" is refused.
        if (value == "sqlite") storage = Storage::Sqlite;
        else if (value == "postgres") storage = Storage::Postgres;
        else {
            error = "storage must be sqlite or postgres";
            return false;
        }
    }
    return true;
}

std::optional<ServerOptions> ServerOptions::Parse(int argc, const char* const* argv, std::string& error) {
    ServerOptions options;
    std::string settingsFile;
    // Held back until the settings are loaded, because --settings may stand anywhere on the line
    // and these values must be applied after it. An option given twice keeps its last value.
    std::map<std::string, std::string> given; // settings key -> command-line value
    bool sawCommand = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Answered at once, before any settings are read, so help works even with a broken
        // settings file. Arguments after it are not looked at.
        if (a == "--help" || a == "-h") {
            options.command = Command::Help;
            return options;
        }
        if (a == "--profiles") {
            options.profiles = true;
            continue;
        }
        if (a == "--csv") {
            options.csv = true;
            continue;
        }
        if (a == "--events" || a == "--crash-reports") {
            (a == "--events" ? options.events : options.crashReports) = true;
            continue;
        }
        if (const auto it = ValueOptions().find(a); it != ValueOptions().end()) {
            // The value is always the next argument, so --port 8080 works and --port=8080 ends as
            // an unknown argument.
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return std::nullopt;
            }
            const std::string value = argv[++i];
            if (it->second.empty()) settingsFile = value;
            else given[it->second] = value;
            continue;
        }
        // A second command word fails this test and is reported below as an unknown argument.
        if (!sawCommand && (a == "serve" || a == "dump" || a == "export" || a == "stats")) {
            options.command = a == "serve"   ? Command::Serve
                              : a == "dump"  ? Command::Dump
                              : a == "stats" ? Command::Stats
                                             : Command::Export;
            sawCommand = true;
            continue;
        }
        // Only the option's name: "--token=..." must not echo its value.
        error = "unknown argument: " + (a.rfind("--", 0) == 0 ? a.substr(0, a.find('=')) : std::string("a command other than serve, dump, export or stats"));
        return std::nullopt;
    }
    if (!sawCommand) {
        error = "no command (serve, dump, export or stats)";
        return std::nullopt;
    }
    if (options.profiles && (options.command == Command::Serve || options.command == Command::Stats)) {
        error = "--profiles belongs to dump and export";
        return std::nullopt;
    }
    if ((options.events || options.crashReports) &&
        (options.command != Command::Export || options.profiles || (options.events && options.crashReports))) {
        error = "--events or --crash-reports (one of them, without --profiles) belongs to export";
        return std::nullopt;
    }
    // Crash reports are exported as CSV, with or without --csv.
    if (options.crashReports) options.csv = true;
    // The flag and the command must come together: export without --csv and --csv without export
    // are both refused, and the flag's value tells which message fits.
    if (options.csv != (options.command == Command::Export)) {
        error = options.csv ? "--csv belongs to export" : "export needs --csv (the one format there is)";
        return std::nullopt;
    }

    // A file the user named must be readable, or the command fails. A missing default file only
    // costs a warning, since the environment and the command line may supply all that is needed.
    const bool explicitFile = !settingsFile.empty();
    const std::filesystem::path file = explicitFile ? std::filesystem::path(settingsFile) : DefaultSettingsFile();
    if (!engine::Settings::Load(file)) {
        if (explicitFile) {
            error = "cannot read the settings file " + file.string();
            return std::nullopt;
        }
        engine::Log::Warning("research server: going on with built-in settings and the environment");
    }
    // Keys that are not set are skipped, so their built-in defaults stay.
    for (const char* key : settingKeys)
        if (engine::Settings::Has(section, key))
            if (!options.Apply(key, engine::Settings::Get(section, key), error)) return std::nullopt;
    // The command line wins over the file and the environment alike.
    for (const auto& [key, value] : given)
        if (!options.Apply(key, value, error)) return std::nullopt;

    // Only a folder that no source has set gets the default. PostgreSQL may go on without one,
    // because the research lines do not need it.
    if (options.dataDir.empty()) options.dataDir = DefaultDataDir();
    if (options.dataDir.empty() && options.storage == Storage::Sqlite) {
        error = "no data folder: give --data-dir (neither XDG_DATA_HOME nor HOME is set)";
        return std::nullopt;
    }
    // Runs after all the values are applied, so the token file wins over a token from the
    // settings, the environment or the command line. Only serve reads it; the other commands work
    // for a user who may not read that file.
    if (options.command == Command::Serve && !options.tokenFile.empty()) {
        // The file's first line, without its line break or trailing blanks.
        std::ifstream in(options.tokenFile);
        std::string line;
        // An empty file fails here. A first line of nothing but blanks passes, becomes an empty
        // token and is refused by the check for a missing token below.
        if (!in || !std::getline(in, line)) {
            error = "cannot read the token file " + options.tokenFile.string();
            return std::nullopt;
        }
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
        options.token = line;
    }
    if (options.command == Command::Serve && !options.token.empty() && !Loopback(options.bindAddress)) {
        // Reachable from other machines: the token is all that guards the store.
        if (!options.developmentToken.empty() && options.token == options.developmentToken) {
            error = "the development token is refused on " + options.bindAddress +
                    ": set a token of your own (token_file or ALTUVO_SERVER_TOKEN)";
            return std::nullopt;
        }
        // Blanks do not count towards the length: a token of 20 characters with 5 blanks counts as
        // 15 and is refused, one short of the minimum of 16. The subtraction cannot wrap, as blank
        // is at most the size.
        std::size_t blank = 0;
        for (const char c : options.token) blank += std::isspace(static_cast<unsigned char>(c)) ? 1 : 0;
        if (options.token.size() - blank < minimumPublicToken) {
            error = "the token is too short for " + options.bindAddress + ": at least " +
                    std::to_string(minimumPublicToken) + " characters that are not blanks";
            return std::nullopt;
        }
    }
    // An empty token skips the block above and ends here, so serve needs a token on a loopback
    // address too.
    if (options.command == Command::Serve && options.token.empty()) {
        error = "no access token: set [server] token, ALTUVO_SERVER_TOKEN or --token";
        return std::nullopt;
    }
    // Holds for the reading commands as well, which open the same storage.
    if (options.storage == Storage::Postgres && options.postgres.empty()) {
        error = "storage is postgres but [server] postgres (the connection string) is empty";
        return std::nullopt;
    }
    return options;
}
