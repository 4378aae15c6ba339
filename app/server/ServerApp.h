#pragma once
// ---------------------------------------------------------------------------
// ServerApp: the commands of altuvo-research-server.
//
//   serve  opens the store and serves until SIGINT or SIGTERM
//   dump   prints every stored line, oldest first, one a line (or, with
//          --profiles, "user<TAB>record" a line) so a person can check them
//   export --csv  the lines (or profiles) as CSV with their fields in columns;
//          with --events the analytics events, with --crash-reports the
//          crash reports
//   stats  per scenario, the number of crashes and the share with each
//          region injured (CrashStats)
// Exit status 0 on success, 1 when the store cannot be opened or read or the
// port cannot be bound, 2 for a bad command line.
// ---------------------------------------------------------------------------
#include <iosfwd>
#include <memory>
#include <string>

#include "app/server/ServerOptions.h"

class ResearchStore;

class ServerApp {
public:
    static int Main(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

    // The store the options name (SQLite in the data folder, created unless
    // readOnly, or PostgreSQL); nullptr, logged, when it cannot be opened.
    static std::unique_ptr<ResearchStore> OpenStore(const ServerOptions& options, bool readOnly);

    static int Serve(const ServerOptions& options);
    static int Dump(const ServerOptions& options, std::ostream& out);
    static int Export(const ServerOptions& options, std::ostream& out);
    static int Stats(const ServerOptions& options, std::ostream& out);
    // export --events / --crash-reports: the app services' records as CSV.
    static int ExportAppServices(const ServerOptions& options, std::ostream& out);

    // A stored text as dump prints it: control characters as \xHH and '\'
    // doubled, so every record stays on one output line and reads back
    // unambiguously.
    static std::string Printable(const std::string& text);
};
