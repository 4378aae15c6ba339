#pragma once
// ---------------------------------------------------------------------------
// ServerOptions: what one run of altuvo-research-server does and with what.
//
//   altuvo-research-server serve [--settings FILE] [--bind ADDRESS] [--port P]
//                                [--token T] [--data-dir D] [--max-body BYTES]
//                                [--threads N] [--storage sqlite|postgres]
//                                [--web-root DIR]   (the built web game, served at "/")
//   altuvo-research-server dump  [--settings FILE] [--data-dir D] [--profiles]
//                                [--storage sqlite|postgres]
//   altuvo-research-server export --csv [--settings FILE] [--data-dir D] [--profiles]
//                                [--storage sqlite|postgres]
//   altuvo-research-server export --csv --events | --crash-reports [--settings FILE] [--data-dir D]
//   altuvo-research-server stats [--settings FILE] [--data-dir D] [--storage sqlite|postgres]
//   altuvo-research-server --help
//
// Values come from the settings file's [server] section (environment
// overrides ALTUVO_SERVER_<KEY> included), then from the command line. The
// default settings file is settings/research-server.ini of the content
// folder ($ALTUVO_CONTENT_DIR, else the build's). The token and the
// PostgreSQL connection string are never printed.
// ---------------------------------------------------------------------------
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "app/server/ServerLimits.h"

class ServerOptions {
public:
    enum class Command : int { Help = 0, Serve = 1, Dump = 2, Export = 3, Stats = 4 };
    enum class Storage : int { Sqlite = 0, Postgres = 1 };

    Command command = Command::Help;
    std::string bindAddress = "127.0.0.1";
    int port = 8787;                       // 0 picks a free port
    std::string token;                     // the game's "IdSetting"; required to serve
    std::filesystem::path dataDir;         // the SQLite store's folder; never empty after Parse
    std::size_t maxBody = 65536;           // bytes of a request body, 1024 to 64 MiB
    int threads = 8;                       // request worker threads, 1 to 256
    std::string testText = "499930;qdvbajzjimx"; // the game's start-up test, taken without a token
    Storage storage = Storage::Sqlite;
    std::string postgres;                  // libpq connection string (may hold a password)
    bool profiles = false;                 // dump, export: the profile records instead of the lines
    bool csv = false;                      // export: as CSV (the one format there is)
    // Deployment and limits of serve.
    std::filesystem::path tokenFile;       // the token's file (first line); wins over token
    std::string developmentToken;          // the shipped local token, refused on a non-loopback bind
    ServerLimits limits;                   // connections, deadlines, head size
    std::chrono::milliseconds storeTimeout{2000}; // a request waiting longer on the store gets 503
    int postgresPool = 4;                  // PostgreSQL connections (and batches in flight)
    std::filesystem::path logFile;         // empty: stderr; reopened on SIGHUP

    // Whether the address only reaches this machine (127.0.0.0/8, ::1, localhost).
    static bool Loopback(const std::string& address);
    bool events = false;                   // export: the analytics events of the app services
    bool crashReports = false;             // export: the crash reports (CSV)
    std::filesystem::path webRoot;         // serve: the built web game's folder, served at "/"; empty: none

    // Loads the settings file and reads argv over it. nullopt with a message
    // in error for a bad option or value; no value is echoed in the message.
    static std::optional<ServerOptions> Parse(int argc, const char* const* argv, std::string& error);

    // The settings file used when --settings is not given.
    static std::filesystem::path DefaultSettingsFile();

    // $XDG_DATA_HOME/altuvo-research-server, else ~/.local/share/...; empty
    // when neither variable is set.
    static std::filesystem::path DefaultDataDir();

    static const char* Usage();

private:
    // Sets the field of one [server] key from its text; false on a bad value.
    bool Apply(const std::string& key, const std::string& value, std::string& error);
};
