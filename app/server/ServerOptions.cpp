#include "app/server/ServerOptions.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <map>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace {

constexpr const char* section = "server";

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
    static const std::map<std::string, std::string> options = {
        {"--bind", "bind"},         {"--port", "port"},       {"--token", "token"},
        {"--data-dir", "data_dir"}, {"--max-body", "max_body"}, {"--threads", "threads"},
        {"--storage", "storage"},   {"--settings", ""},
        {"--web-root", "web_root"},
    };
    return options;
}

constexpr const char* settingKeys[] = {"bind", "port", "token", "data_dir", "max_body",
                                       "threads", "test_text", "storage", "postgres", "web_root"};

} // namespace

const char* ServerOptions::Usage() {
    return "usage: altuvo-research-server serve [--settings FILE] [--bind ADDRESS] [--port P] [--token T]\n"
           "                                    [--data-dir D] [--max-body BYTES] [--threads N]\n"
           "                                    [--storage sqlite|postgres] [--web-root DIR]\n"
           "       altuvo-research-server dump [--settings FILE] [--data-dir D] [--profiles]\n"
           "                                   [--storage sqlite|postgres]\n"
           "       altuvo-research-server export --csv [--settings FILE] [--data-dir D] [--profiles]\n"
           "                                   [--storage sqlite|postgres]\n"
           "       altuvo-research-server stats [--settings FILE] [--data-dir D] [--storage sqlite|postgres]\n"
           "Settings: [server] of settings/research-server.ini; ALTUVO_SERVER_<KEY> overrides any of them\n"
           "(prefer ALTUVO_SERVER_TOKEN to --token: the command line is visible to other users).\n";
}

std::filesystem::path ServerOptions::DefaultSettingsFile() {
    const std::filesystem::path relative = std::filesystem::path("settings") / "research-server.ini";
    if (const char* content = std::getenv("ALTUVO_CONTENT_DIR"); content && *content) return content / relative;
    std::error_code ec;
    const std::filesystem::path built = std::filesystem::path(ALTUVO_CONTENT_OUT) / relative;
    if (std::filesystem::exists(built, ec)) return built;
    return std::filesystem::path(ALTUVO_SOURCE_DIR) / "content" / relative;
}

std::filesystem::path ServerOptions::DefaultDataDir() {
    const std::filesystem::path relative = std::filesystem::path("altuvo") / "research-server";
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return data / relative;
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".local" / "share" / relative;
    return {};
}

bool ServerOptions::Apply(const std::string& key, const std::string& value, std::string& error) {
    long long n = 0;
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
        if (!number(1024, 64LL << 20)) return false;
        maxBody = static_cast<std::size_t>(n);
    } else if (key == "threads") {
        if (!number(1, 256)) return false;
        threads = static_cast<int>(n);
    } else if (key == "storage") {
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
    std::map<std::string, std::string> given; // settings key -> command-line value
    bool sawCommand = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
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
        if (const auto it = ValueOptions().find(a); it != ValueOptions().end()) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return std::nullopt;
            }
            const std::string value = argv[++i];
            if (it->second.empty()) settingsFile = value;
            else given[it->second] = value;
            continue;
        }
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
    if (options.csv != (options.command == Command::Export)) {
        error = options.csv ? "--csv belongs to export" : "export needs --csv (the one format there is)";
        return std::nullopt;
    }

    const bool explicitFile = !settingsFile.empty();
    const std::filesystem::path file = explicitFile ? std::filesystem::path(settingsFile) : DefaultSettingsFile();
    if (!engine::Settings::Load(file)) {
        if (explicitFile) {
            error = "cannot read the settings file " + file.string();
            return std::nullopt;
        }
        engine::Log::Warning("research server: going on with built-in settings and the environment");
    }
    for (const char* key : settingKeys)
        if (engine::Settings::Has(section, key))
            if (!options.Apply(key, engine::Settings::Get(section, key), error)) return std::nullopt;
    // The command line wins over the file and the environment alike.
    for (const auto& [key, value] : given)
        if (!options.Apply(key, value, error)) return std::nullopt;

    if (options.dataDir.empty()) options.dataDir = DefaultDataDir();
    if (options.dataDir.empty() && options.storage == Storage::Sqlite) {
        error = "no data folder: give --data-dir (neither XDG_DATA_HOME nor HOME is set)";
        return std::nullopt;
    }
    if (options.command == Command::Serve && options.token.empty()) {
        error = "no access token: set [server] token, ALTUVO_SERVER_TOKEN or --token";
        return std::nullopt;
    }
    if (options.storage == Storage::Postgres && options.postgres.empty()) {
        error = "storage is postgres but [server] postgres (the connection string) is empty";
        return std::nullopt;
    }
    return options;
}
