/*
 * Turns a parsed command line into the run of one command and its exit status. The reading
 * commands open their store read-only, print from it and exit with 1 when that does not succeed.
 * Serving puts a batching committer in front of the writable store, hands it to the request
 * protocol, adds the routes and only then starts the server; after that the main thread just waits
 * for signals. The app services' records live in a file of their own in the data folder, so their
 * export never opens the research store.
 */
#include "app/server/ServerApp.h"

#include <csignal>
#include <ctime>
#include <ostream>
#include <pthread.h>
#include <system_error>

#include "app/server/AppServicesRoutes.h"
#include "app/server/AppServicesStore.h"
#include "app/server/CrashStats.h"
#include "app/server/CsvExport.h"
#include "app/server/DatabaseService.h"
#include "app/server/GroupCommitter.h"
#include "app/server/PostgresResearchStore.h"
#include "app/server/ResearchDashboard.h"
#include "app/server/ResearchProtocol.h"
#include "app/server/ResearchServer.h"
#include "app/server/ServerLogFile.h"
#include "app/server/SqliteResearchStore.h"
#include "app/server/StaticFiles.h"
#include "engine/core/Log.h"

int ServerApp::Main(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    std::string error;
    const auto options = ServerOptions::Parse(argc, argv, error);
    if (!options) {
        err << "altuvo-research-server: " << error << "\n" << ServerOptions::Usage();
        return 2;
    }
    switch (options->command) {
    case ServerOptions::Command::Serve: return Serve(*options);
    case ServerOptions::Command::Dump: return Dump(*options, out);
    case ServerOptions::Command::Export: return Export(*options, out);
    case ServerOptions::Command::Stats: return Stats(*options, out);
    // Help leaves the switch and prints the usage to out with status 0, unlike a bad command line,
    // which prints it to err with status 2.
    case ServerOptions::Command::Help: break;
    }
    out << ServerOptions::Usage();
    return 0;
}

std::unique_ptr<ResearchStore> ServerApp::OpenStore(const ServerOptions& options, bool readOnly) {
    if (options.storage == ServerOptions::Storage::Postgres) {
        auto store = std::make_unique<PostgresResearchStore>();
        if (!store->Open(options.postgres, readOnly, options.postgresPool)) return nullptr;
        return store;
    }
    const auto file = options.dataDir / SqliteResearchStore::fileName;
    std::error_code ec;
    if (readOnly) {
        // Checked before opening, so that a reading command on a fresh machine says that nothing
        // is stored yet and leaves no empty folder behind. Only the writing branch below creates
        // the data folder.
        if (!std::filesystem::exists(file, ec)) {
            engine::Log::Error("research store: nothing stored yet: no " + file.string());
            return nullptr;
        }
    } else if (std::filesystem::create_directories(options.dataDir, ec); ec) {
        engine::Log::Error("research store: cannot create " + options.dataDir.string() + ": " + ec.message());
        return nullptr;
    }
    auto store = std::make_unique<SqliteResearchStore>();
    if (!store->Open(file, readOnly)) return nullptr;
    return store;
}

// The order of the steps matters: signals are blocked first, the log file comes before the stores
// so that their errors reach it, and the server starts last, once its routes are in place. A step
// that fails before that returns 1.
int ServerApp::Serve(const ServerOptions& options) {
    // Blocked before any thread starts, so every thread inherits the mask and
    // the signal reaches only the sigwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP); // reopens the log file
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client that hangs up mid-answer must cost that answer, not the server.
    std::signal(SIGPIPE, SIG_IGN);

    ServerLogFile logFile;
    if (!options.logFile.empty() && !logFile.Open(options.logFile)) return 1;
    const auto store = OpenStore(options, false);
    if (!store) return 1;
    GroupCommitter::Options batching;
    // PostgreSQL gets one committer for each pooled connection, so a pool of 4 gives 4 committers.
    // SQLite gets a single one.
    batching.committers = options.storage == ServerOptions::Storage::Postgres ? options.postgresPool : 1;
    batching.deadline = options.storeTimeout;
    GroupCommitter committer(*store, batching);
    // The protocol is given the committer and not the store, so the lines and profiles of requests
    // go through the batching.
    const ResearchProtocol protocol(committer, options.token, options.testText, options.maxBody);
    ResearchServer server(protocol, options.threads);
    // The database web service: only when its credentials are set.
    std::unique_ptr<DatabaseService> database;
    // The connection string is passed on only when PostgreSQL is the chosen storage. One left in
    // the settings beside SQLite storage has no effect here.
    if (const auto config = DatabaseService::FromSettings(
            options.dataDir, options.storage == ServerOptions::Storage::Postgres ? options.postgres : "");
        DatabaseService::Enabled(config)) {
        database = std::make_unique<DatabaseService>(config);
        if (std::string error; !database->Open(error)) {
            engine::Log::Error(error);
            return 1;
        }
        server.AddRoute(database->Route());
        engine::Log::Info("research server: database service on " + config.path);
    }
    server.SetLimits(options.limits);
    // The researchers' page under /dashboard/, reading through a connection of
    // its own so that its reads never hold up the commits.
    const auto reader = OpenStore(options, true);
    // A reader that cannot be opened does not stop the server: the dashboard then reads through
    // the committer. The reader comes after the writable store because a read-only open refuses a
    // SQLite file that does not exist yet. The cast gives both branches the same type.
    const ResearchDashboard dashboard(reader ? *reader : static_cast<ResearchStore&>(committer), options.token);
    dashboard.Register(server);
    // App services and house ads: their own store beside the research lines.
    AppServicesStore servicesStore;
    std::error_code made;
    std::filesystem::create_directories(options.dataDir, made);
    // This store is a file in the data folder even when the research lines go to PostgreSQL, and
    // the server does not start without it.
    if (!servicesStore.Open(options.dataDir / AppServicesStore::fileName)) return 1;
    AppServicesRoutes appServices(servicesStore, options.dataDir, options.maxBody);
    appServices.AddTo(server);
    // The web game beside the research endpoint: players open the server's
    // address and their lines come back to the same origin.
    std::unique_ptr<StaticFiles> webGame;
    if (!options.webRoot.empty()) {
        webGame = std::make_unique<StaticFiles>(options.webRoot);
        std::string why;
        if (!webGame->Usable(why)) {
            engine::Log::Error("research server: " + why);
            return 1;
        }
        // The route holds a plain pointer; webGame keeps the ownership, so it must live as long as
        // requests can arrive.
        server.AddRoute({"GET", "/", [files = webGame.get()](const HttpRequest& r) { return files->Handle(r); }, true});
        engine::Log::Info("research server: serving the web game from " + options.webRoot.string() + " at /");
    }
    if (!server.Start(options.bindAddress, options.port)) return 1;
    const std::string where = options.storage == ServerOptions::Storage::Postgres
                                  ? std::string("PostgreSQL")
                                  : (options.dataDir / SqliteResearchStore::fileName).string();
    // The port is asked of the server because the settings allow port 0, which by custom lets the
    // system pick a free one.
    engine::Log::Info("research server: serving " + std::string(ResearchServer::scriptPath) + " on " +
                      options.bindAddress + ":" + std::to_string(server.Port()) + ", storing in " + where);
    // SIGHUP reopens the log and waits again; SIGINT, SIGTERM or a failing sigwait ends the loop
    // and the server stops.
    int signal = 0;
    while (sigwait(&stopSignals, &signal) == 0 && signal == SIGHUP) logFile.Reopen();
    engine::Log::Info("research server: stopping");
    // Must come before the return: webGame, the dashboard and the app services are declared after
    // server and so are destroyed before it.
    server.Stop();
    return 0;
}

std::string ServerApp::Printable(const std::string& text) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, a byte from 0x80 up would be negative, pass the test for control
        // characters and give a bad index into hex. As unsigned it is copied unchanged, which
        // keeps UTF-8 text readable. A tab (0x09) becomes \x09 through hex[0] and hex[9], while a
        // stored backslash followed by x09 comes out with two backslashes.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (u < 0x20 || u == 0x7f) {
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

int ServerApp::Dump(const ServerOptions& options, std::ostream& out) {
    const auto store = OpenStore(options, true);
    if (!store) return 1;
    const bool ok = options.profiles
                        ? store->ForEachProfile([&](const std::string& user, const std::string& record) {
                              // Printable escapes tabs inside the texts, so the one raw tab on a
                              // line is the separator.
                              out << Printable(user) << '\t' << Printable(record) << '\n';
                          })
                        : store->ForEachLine([&](const std::string& line) { out << Printable(line) << '\n'; });
    // Flushed before the test, because a full disk or closed pipe may show only when the buffered
    // output is written. The status is 0 only if both the reading and the writing went well.
    out.flush();
    return ok && out ? 0 : 1;
}

int ServerApp::Export(const ServerOptions& options, std::ostream& out) {
    if (options.events || options.crashReports) return ExportAppServices(options, out);
    const auto store = OpenStore(options, true);
    if (!store) return 1;
    return (options.profiles ? CsvExport::Profiles(*store, out) : CsvExport::Lines(*store, out)) ? 0 : 1;
}

int ServerApp::Stats(const ServerOptions& options, std::ostream& out) {
    const auto store = OpenStore(options, true);
    if (!store) return 1;
    CrashStats stats;
    // Half-read counts would look like real ones: print nothing then.
    if (!stats.Collect(*store)) return 1;
    // Unreadable lines are only warned about; the report still follows and the status stays 0.
    if (stats.unreadable > 0)
        engine::Log::Warning("research stats: " + std::to_string(stats.unreadable) +
                             " crash lines could not be read (their level or posture flags); `dump` shows them");
    out << stats.Report();
    out.flush();
    return out ? 0 : 1;
}

int ServerApp::ExportAppServices(const ServerOptions& options, std::ostream& out) {
    const auto file = options.dataDir / AppServicesStore::fileName;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        engine::Log::Error("app services store: nothing stored yet: no " + file.string());
        return 1;
    }
    AppServicesStore store;
    if (!store.Open(file, true)) return 1;
    // Seconds since 1970 as UTC text, whatever the time zone of the machine: 0 becomes
    // 1970-01-01T00:00:00Z. That is 20 characters, well within the buffer.
    auto when = [](std::int64_t seconds) {
        const std::time_t t = static_cast<std::time_t>(seconds);
        std::tm utc{};
        gmtime_r(&t, &utc);
        char text[32];
        std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &utc);
        return std::string(text);
    };
    bool ok = false;
    // Parse refuses both flags together and Export comes here only with one set, so the else
    // branch means crash reports.
    if (options.events) {
        // The header goes out before the reading, so a store without events still gives a valid
        // CSV. Id and time are written unquoted, since neither can contain a comma or a quote.
        out << "id,player,received,name,parameters\n";
        ok = store.ForEachEvent([&](const AppServicesStore::Event& e) {
            out << e.id << ',' << CsvExport::Quote(e.player) << ',' << when(e.received) << ',' << CsvExport::Quote(e.name) << ','
                << CsvExport::Quote(e.parameters) << '\n';
        });
    } else {
        out << "id,player,received,report\n";
        ok = store.ForEachCrashReport([&](const AppServicesStore::CrashReport& r) {
            out << r.id << ',' << CsvExport::Quote(r.player) << ',' << when(r.received) << ',' << CsvExport::Quote(r.report) << '\n';
        });
    }
    out.flush();
    return ok && out ? 0 : 1;
}
