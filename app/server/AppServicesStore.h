#pragma once
// ---------------------------------------------------------------------------
// AppServicesStore: what the app-service endpoints keep, in its own SQLite
// file beside the research store ("services.sqlite" in the data folder):
//
//   players(id, token_digest, created)        anonymous players; only the SHA-256 of a token is kept
//   events(id, player, name, parameters, received)
//   crash_reports(id, player, report, received)
//
// WAL mode with full synchronisation: a record is on disk before the
// endpoint answers that it stored it. One connection under a lock serves
// every request thread. A file that is not such a store is never written.
// ---------------------------------------------------------------------------
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

class AppServicesStore {
public:
    static constexpr const char* fileName = "services.sqlite";

    struct Event {
        std::int64_t id = 0;
        std::string player;
        std::string name;
        std::string parameters;   // JSON text
        std::int64_t received = 0; // Unix seconds
    };
    struct CrashReport {
        std::int64_t id = 0;
        std::string player;
        std::string report;
        std::int64_t received = 0;
    };

    AppServicesStore() = default;
    ~AppServicesStore();
    AppServicesStore(const AppServicesStore&) = delete;
    AppServicesStore& operator=(const AppServicesStore&) = delete;

    // Creates the file and its tables unless readOnly (then it must exist).
    bool Open(const std::filesystem::path& file, bool readOnly = false);

    bool AddPlayer(std::string_view player, std::string_view tokenDigest);
    // The player whose token has this digest; nullopt when none (or on failure).
    std::optional<std::string> PlayerOf(std::string_view tokenDigest);
    bool StoreEvent(std::string_view player, std::string_view name, std::string_view parameters);
    bool StoreCrashReport(std::string_view player, std::string_view report);

    bool ForEachEvent(const std::function<void(const Event&)>& visit);
    bool ForEachCrashReport(const std::function<void(const CrashReport&)>& visit);

private:
    bool Exec(const char* sql);
    bool Fail(const char* what);
    std::mutex mutex;
    sqlite3* db = nullptr;
};
