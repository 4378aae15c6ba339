#pragma once
// A throw-away PostgreSQL cluster for one test process: initdb in a fresh
// folder, a server listening only on a Unix socket in that folder, removed
// again at the end. Start() says why when it cannot (no PostgreSQL
// installed, root without a postgres user...), and the caller skips.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class PostgresInstance {
public:
    ~PostgresInstance() { Stop(); }

    // The libpq connection string, or "" with the reason in why.
    std::string Start(std::string& why) {
        const std::filesystem::path bin = FindBin();
        if (bin.empty()) {
            why = "no PostgreSQL server programs (initdb, pg_ctl) installed";
            return {};
        }
        std::string prefix;
        if (geteuid() == 0) {
            // The server refuses to run as root.
            const passwd* user = getpwnam("postgres");
            if (!user) {
                why = "running as root and there is no postgres user to run the server";
                return {};
            }
            prefix = "runuser -u postgres -- ";
            owner = user->pw_uid;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "altuvo-pg-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            why = "cannot make a temporary folder";
            return {};
        }
        dir = pattern;
        if (owner >= 0 && chown(dir.c_str(), static_cast<uid_t>(owner), static_cast<gid_t>(-1)) != 0) {
            why = "cannot hand the temporary folder to the postgres user";
            return {};
        }
        const std::string data = (dir / "data").string();
        const std::string initdb = prefix + "'" + (bin / "initdb").string() + "' -D '" + data +
                                   "' -A trust -U postgres -E UTF8 --no-sync > '" + (dir / "initdb.log").string() + "' 2>&1";
        if (std::system(initdb.c_str()) != 0) {
            why = "initdb failed (see " + (dir / "initdb.log").string() + ")";
            return {};
        }
        pgCtl = prefix + "'" + (bin / "pg_ctl").string() + "' -D '" + data + "'";
        const std::string start = pgCtl + " -o \"-k '" + dir.string() + "' -c listen_addresses= -p 5432\" -l '" +
                                  (dir / "server.log").string() + "' -w start > /dev/null 2>&1";
        if (std::system(start.c_str()) != 0) {
            why = "the PostgreSQL server did not start";
            pgCtl.clear();
            return {};
        }
        return "host=" + dir.string() + " port=5432 user=postgres dbname=postgres";
    }

    void Stop() {
        if (!pgCtl.empty()) std::system((pgCtl + " -m immediate -w stop > /dev/null 2>&1").c_str());
        pgCtl.clear();
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
        dir.clear();
    }

private:
    static std::filesystem::path FindBin() {
        std::error_code ec;
        if (const char* path = std::getenv("PATH")) {
            std::string p = path;
            std::size_t start = 0;
            while (start <= p.size()) {
                auto end = p.find(':', start);
                if (end == std::string::npos) end = p.size();
                const std::filesystem::path d = p.substr(start, end - start);
                if (!d.empty() && std::filesystem::exists(d / "initdb", ec) && std::filesystem::exists(d / "pg_ctl", ec)) return d;
                start = end + 1;
            }
        }
        std::filesystem::path best;
        for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
            if (std::filesystem::exists(entry.path() / "bin" / "initdb", ec) && entry.path() > best) best = entry.path();
        return best.empty() ? best : best / "bin";
    }

    std::filesystem::path dir;
    std::string pgCtl;  // the pg_ctl command of the running server
    long owner = -1;    // uid the cluster runs as, when we are root
};
