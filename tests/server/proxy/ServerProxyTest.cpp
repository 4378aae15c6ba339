// The shipped nginx configuration (app/server/deploy) in front of a real
// research server: TLS with a throw-away certificate, a real curl as the
// client. Skipped when nginx, openssl or curl is not installed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "app/server/GroupCommitter.h"
#include "app/server/ResearchProtocol.h"
#include "app/server/ResearchServer.h"
#include "app/server/SqliteResearchStore.h"

namespace {

// Runs nginx with the shipped site configuration in front of a research server and talks to it
// through curl over TLS. A request goes from curl to nginx, on to the server and its protocol, and
// through the group committer into the SQLite store. The certificate, configuration, logs and
// database sit in one temporary directory. The server must be started before the configuration is
// written, because its port goes into it. At the end the stored lines are compared with what the
// accepted requests sent.
constexpr const char* token = "0123456789abcdef0123456789abcdef:89abcdef";

// Tries a fixed list of directories in order, not PATH, and returns the first executable match. An
// empty result means not found, which the test turns into a skip.
std::string Which(const std::string& program) {
    for (const char* dir : {"/usr/sbin", "/usr/bin", "/sbin", "/bin", "/usr/local/sbin", "/usr/local/bin"}) {
        const auto path = std::filesystem::path(dir) / program;
        if (access(path.c_str(), X_OK) == 0) return path.string();
    }
    return {};
}

// Collects the command's standard output until it ends. The status is what pclose returns, a wait
// status and not the plain exit code: exit code 1 arrives as 256. Zero still means success, and -1
// means the pipe could not be opened.
std::string Shell(const std::string& command, int& status) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return out;
    }
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    status = pclose(pipe);
    return out;
}

// The shipped file with the marked lines set for this run.
std::string Configured(int listen, int upstream, const std::filesystem::path& cert, const std::filesystem::path& key) {
    std::ifstream in(std::filesystem::path(ALTUVO_SOURCE_DIR) / "app/server/deploy/nginx-research-server.conf");
    std::ostringstream out;
    for (std::string line; std::getline(in, line);) {
        if (line.find("# @upstream@") != std::string::npos) line = "    server 127.0.0.1:" + std::to_string(upstream) + ";";
        else if (line.find("# @listen@") != std::string::npos) line = "    listen 127.0.0.1:" + std::to_string(listen) + " ssl;";
        else if (line.find("# @cert@") != std::string::npos) line = "    ssl_certificate " + cert.string() + ";";
        else if (line.find("# @key@") != std::string::npos) line = "    ssl_certificate_key " + key.string() + ";";
        out << line << "\n";
    }
    return out.str();
}

int FreePort() {
    // A port the kernel just handed out and took back: free for a moment.
    SqliteResearchStore none;
    // The store is never opened: the probe exists to bind a port and is sent no request here.
    ResearchProtocol protocol(none, token, "", 1024);
    ResearchServer probe(protocol, 1);
    if (!probe.Start("127.0.0.1", 0)) return 0;
    // The port is read while the probe still runs. Zero is the failure value, which the caller
    // asserts against.
    const int port = probe.Port();
    probe.Stop();
    return port;
}

TEST(ServerProxy, TheShippedNginxConfigurationCarriesTheGameOverTls) {
    const std::string nginx = Which("nginx"), openssl = Which("openssl"), curl = Which("curl");
    if (nginx.empty() || openssl.empty() || curl.empty()) GTEST_SKIP() << "nginx, openssl or curl is not installed";

    std::string pattern = (std::filesystem::temp_directory_path() / "altuvo-proxy-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir = pattern;
    // mkdtemp creates the directory for its owner alone; the added permissions let processes under
    // another account reach the files inside.
    std::filesystem::permissions(dir, std::filesystem::perms::all, std::filesystem::perm_options::add);

    SqliteResearchStore store;
    ASSERT_TRUE(store.Open(dir / SqliteResearchStore::fileName));
    GroupCommitter committer(store);
    ResearchProtocol protocol(committer, token, "499930;qdvbajzjimx", 65536);
    ResearchServer server(protocol, 2);
    ASSERT_TRUE(server.Start("127.0.0.1", 0));

    int status = 0;
    Shell("'" + openssl + "' req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost -addext subjectAltName=IP:127.0.0.1 -keyout '" +
            (dir / "key.pem").string() + "' -out '" + (dir / "cert.pem").string() + "' 2>&1",
        status);
    ASSERT_EQ(status, 0) << "openssl could not make a certificate";

    const int listen = FreePort();
    ASSERT_GT(listen, 0);
    std::ofstream(dir / "site.conf") << Configured(listen, server.Port(), dir / "cert.pem", dir / "key.pem");
    // The pid file, logs and the temporary paths set here point into the test's directory. Under
    // root, nginx would switch its workers to a default account, so the user line keeps them root;
    // for other users the line is left out.
    std::ofstream(dir / "nginx.conf") << (geteuid() == 0 ? "user root;\n" : "") << "worker_processes 1;\n"
                                      << "pid " << (dir / "nginx.pid").string() << ";\n"
                                      << "error_log " << (dir / "error.log").string() << ";\n"
                                      << "events { worker_connections 64; }\n"
                                      << "http {\n  access_log " << (dir / "access.log").string() << ";\n"
                                      << "  client_body_temp_path " << (dir / "body").string() << ";\n"
                                      << "  proxy_temp_path " << (dir / "proxy").string() << ";\n"
                                      << "  include " << (dir / "site.conf").string() << ";\n}\n";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // "daemon off;" keeps nginx in the foreground, so the forked pid is the nginx master that
        // is signalled and waited for below.
        execl(nginx.c_str(), "nginx", "-p", dir.c_str(), "-c", (dir / "nginx.conf").c_str(), "-g", "daemon off;", nullptr);
        // Reached only if execl fails. _exit ends the child without running the exit handlers or
        // flushing the buffers it copied from the test process.
        _exit(127);
    }
    const std::string url = "https://127.0.0.1:" + std::to_string(listen) + ResearchServer::scriptPath;
    // Drops the reply's body and prints just the HTTP status. Without a reply curl prints 000, so
    // a refused connection simply counts as not yet 200 in the loop below.
    const std::string curlBase = "'" + curl + "' -s --cacert '" + (dir / "cert.pem").string() + "' -o /dev/null -w '%{http_code}' ";
    std::string code;
    for (int attempt = 0; attempt < 50; ++attempt) { // nginx takes a moment to listen
        // %3B decodes to a semicolon, which makes Data equal to the string given to the protocol
        // above. The loop pauses 100 ms after a failure, about 5 seconds over 50 attempts.
        code = Shell(curlBase + "--data 'FunctionName=1&Data=499930%3Bqdvbajzjimx' '" + url + "'", status);
        if (code == "200") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(code, "200") << "the start-up test through the proxy";
    // Form decoding turns %3B into a semicolon and + into a space, so the stored line reads
    // "u-1;over tls".
    EXPECT_EQ(Shell(curlBase + "--data 'FunctionName=2&Data=u-1%3Bover+tls&IdSetting=" + std::string(token) + "' '" + url + "'", status), "200");
    EXPECT_EQ(Shell(curlBase + "--data 'FunctionName=2&Data=x&IdSetting=wrong' '" + url + "'", status), "403");
    // A 9 KB line passes the proxy's body limit; one over it is refused there.
    const std::string nine(9 * 1024, 'n');
    std::ofstream(dir / "nine.txt") << "FunctionName=2&Data=" << nine << "&IdSetting=" << token;
    // The @ form makes curl read the body from the file, which keeps it off the command line, and
    // --data-binary sends it unaltered.
    EXPECT_EQ(Shell(curlBase + "--data-binary '@" + (dir / "nine.txt").string() + "' '" + url + "'", status), "200");
    std::ofstream(dir / "huge.txt") << "FunctionName=2&Data=" << std::string(100 * 1024, 'h') << "&IdSetting=" << token;
    EXPECT_EQ(Shell(curlBase + "--data-binary '@" + (dir / "huge.txt").string() + "' '" + url + "'", status), "413");
    // Plain HTTP does not reach it.
    EXPECT_NE(Shell("'" + curl + "' -s -o /dev/null -w '%{http_code}' --data x 'http://127.0.0.1:" + std::to_string(listen) + "/'", status),
              "200");

    kill(child, SIGTERM);
    // Reaps nginx before the server behind it stops and before the directory is removed.
    waitpid(child, &status, 0);
    server.Stop();
    std::vector<std::string> lines;
    ASSERT_TRUE(store.ForEachLine([&](const std::string& l) { lines.push_back(l); }));
    // The order matters as well as the content. The start-up test, the wrong token and the
    // oversized body must have left no line.
    EXPECT_EQ(lines, (std::vector<std::string>{"u-1;over tls", nine}));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace
