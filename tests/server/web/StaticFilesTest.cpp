// The research server serving the built web game: a real server on
// 127.0.0.1 with StaticFiles on "/" (as `serve --web-root` registers it),
// asked over a plain socket so every header of the answer is seen.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/server/ResearchProtocol.h"
#include "app/server/ResearchServer.h"
#include "app/server/SqliteResearchStore.h"
#include "app/server/StaticFiles.h"

namespace {

// One parsed answer as Ask returns it. Header gives an empty string for a missing name, so tests
// that need to know a header is absent count the map entries instead.
struct RawAnswer {
    int status = 0;
    std::map<std::string, std::string> headers;   // names lower case
    std::string Header(const std::string& name) const {
        const auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
    std::string body;
};

// Header names and codings are compared without regard to case. The cast to unsigned char matters
// because tolower is undefined for negative values, which bytes above 127 are where char is
// signed.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// One HTTP/1.1 exchange, the request line written exactly as given.
std::optional<RawAnswer> Ask(int port, const std::string& target, const std::string& extraHeaders = "",
                             const std::string& method = "GET", const std::string& body = "") {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return std::nullopt;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    // Connection: close makes the server end the connection after its answer, and that end is what
    // stops the receive loop below. Extra headers must bring their own \r\n, since they are pasted
    // in as they are.
    std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + extraHeaders;
    if (method == "POST") request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    request += "\r\n" + body;
    if (::send(fd, request.data(), request.size(), 0) != static_cast<ssize_t>(request.size())) {
        ::close(fd);
        return std::nullopt;
    }
    std::string all;
    char buffer[65536];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) all.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    // The first blank line divides the headers from the body. An answer without one, or not
    // starting as HTTP, counts as no answer at all.
    const auto end = all.find("\r\n\r\n");
    if (end == std::string::npos || all.compare(0, 5, "HTTP/") != 0) return std::nullopt;
    RawAnswer r;
    // The status is the number after the first space: "HTTP/1.1 200 OK" gives 200.
    r.status = std::atoi(all.c_str() + all.find(' ') + 1);
    std::size_t line = all.find("\r\n") + 2;
    // end is where the last header's own \r\n begins, so that header is still read and line then
    // lands on end + 2, which stops the loop.
    while (line < end) {
        const auto next = all.find("\r\n", line);
        const std::string h = all.substr(line, next - line);
        const auto colon = h.find(':');
        if (colon != std::string::npos) {
            std::string value = h.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            // A header sent twice keeps only its last value.
            r.headers[Lower(h.substr(0, colon))] = value;
        }
        line = next + 2;
    }
    std::string content = all.substr(end + 4);
    // The test socket sees the raw transfer, so chunked bodies are joined here before a test
    // compares them.
    if (Lower(r.headers["transfer-encoding"]) == "chunked") {
        std::string plain;
        std::size_t at = 0;
        while (at < content.size()) {
            const auto crlf = content.find("\r\n", at);
            // Chunk sizes are hexadecimal, so "1a" means 26 bytes; strtoul stops at the first
            // other character, which also skips chunk extensions.
            const auto size = std::strtoul(content.substr(at, crlf - at).c_str(), nullptr, 16);
            if (size == 0) break;
            plain += content.substr(crlf + 2, size);
            // Steps over the size line, the data and the \r\n after it. For "5\r\nhello\r\n0\r\n"
            // the first pass has crlf = 1 and moves to 1 + 2 + 5 + 2 = 10, the "0" that ends the
            // body.
            at = crlf + 2 + size + 2;
        }
        content = plain;
    }
    r.body = content;
    return r;
}

// Unpacks a gzip body in buffer-sized pieces. Damaged or cut-off data yields a marker text rather
// than a partial result, so a comparison with the expected content fails visibly.
std::string Gunzip(const std::string& data) {
    z_stream z{};
    // 15 is the largest window, and adding 16 makes zlib accept only the gzip wrapper, so a raw
    // deflate or zlib stream sent as gzip would fail.
    if (inflateInit2(&z, 15 + 16) != Z_OK) return {};
    std::string out;
    char buffer[65536];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    int result = Z_OK;
    while (result == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        result = inflate(&z, Z_NO_FLUSH);
        // avail_out is what inflate left unused, so the difference is what this pass wrote.
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    inflateEnd(&z);
    return result == Z_STREAM_END ? out : std::string("<broken gzip>");
}

// Makes missing parent folders and replaces existing content, so tests can also use it to put a
// new version over a served file.
void Write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Each test gets its own temporary folder, store and running server. The web root is a subfolder
// of that folder, which leaves room for a file just outside it.
class WebRoot : public ::testing::Test {
protected:
    std::filesystem::path dir, root;
    std::unique_ptr<SqliteResearchStore> store;
    std::unique_ptr<ResearchProtocol> protocol;
    std::unique_ptr<ResearchServer> server;
    std::unique_ptr<StaticFiles> files;
    // What index.wasm holds on disk, kept for comparing with served bodies. Byte i is noise when i
    // * 7919 % 251 is under 40: 0 gives 0 and is noise, 1 gives 138 and becomes 'a', 2 gives 25
    // and is noise.
    std::string wasm;

    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so it needs a writable string, and
        // dir can be set only afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "altuvo-web-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        root = dir / "web";
        Write(root / "index.html", "<!doctype html><title>game</title>");
        Write(root / "index.js", "var Module = {};\n");
        // compressible but not trivially: a repeating pattern with noise
        for (int i = 0; i < 200000; ++i) wasm += static_cast<char>((i * 7919) % 251 < 40 ? i % 256 : 'a');
        Write(root / "index.wasm", wasm);
        Write(root / "pictures" / "icon.png", "\x89PNG....");
        Write(root / "docs" / "index.html", "docs page");
        Write(root / ".hidden", "hidden");
        // The path test looks for this text in every body, so the two must change together.
        Write(dir / "secret.txt", "outside the web root");
        std::filesystem::create_symlink(dir / "secret.txt", root / "link.txt");

        store = std::make_unique<SqliteResearchStore>();
        ASSERT_TRUE(store->Open(dir / SqliteResearchStore::fileName));
        protocol = std::make_unique<ResearchProtocol>(*store, "0123456789abcdef0123456789abcdef:89abcdef",
                                                      "499930;qdvbajzjimx", 4096);
        server = std::make_unique<ResearchServer>(*protocol, 2);
        files = std::make_unique<StaticFiles>(root);
        // The handler holds a plain pointer to the StaticFiles object, which therefore has to
        // outlive the running server.
        server->AddRoute({"GET", "/", [f = files.get()](const HttpRequest& r) { return f->Handle(r); }, true});
        // Port 0 lets the system pick a free port; tests read it back through Port().
        ASSERT_TRUE(server->Start("127.0.0.1", 0));
    }
    void TearDown() override {
        // Stopped before anything its handlers use is released. The pointer is null if an
        // assertion in SetUp failed before the server was made.
        if (server) server->Stop();
        server.reset();
        files.reset();
        protocol.reset();
        store.reset();
        std::error_code ec;
        // The error_code form does not throw on a file system error, so a failed clean-up cannot
        // break the test.
        std::filesystem::remove_all(dir, ec);
    }
};

TEST_F(WebRoot, ServesEachFileWithItsContentType) {
    struct Case {
        const char* path;
        int status;
        const char* type;
        std::string body;
    };
    const Case cases[] = {
        {"/", 200, "text/html; charset=utf-8", "<!doctype html><title>game</title>"},
        {"/index.html", 200, "text/html; charset=utf-8", "<!doctype html><title>game</title>"},
        {"/index.js", 200, "text/javascript; charset=utf-8", "var Module = {};\n"},
        {"/index.wasm", 200, "application/wasm", wasm},
        {"/pictures/icon.png", 200, "image/png", "\x89PNG...."},
        {"/docs", 200, "text/html; charset=utf-8", "docs page"},
        {"/docs/", 200, "text/html; charset=utf-8", "docs page"},
        {"/index.html?v=2", 200, "text/html; charset=utf-8", "<!doctype html><title>game</title>"},
        {"/missing.js", 404, nullptr, ""},
    };
    for (const Case& c : cases) {
        const auto a = Ask(server->Port(), c.path);
        ASSERT_TRUE(a) << c.path;
        EXPECT_EQ(a->status, c.status) << c.path;
        // The 404 case has a null type, which must not reach the string comparison below.
        if (c.status != 200) continue;
        EXPECT_EQ(a->Header("content-type"), c.type) << c.path;
        EXPECT_EQ(a->body, c.body) << c.path;
        // Ask sent no Accept-Encoding here, so the body has to arrive uncoded.
        EXPECT_EQ(a->headers.count("content-encoding"), 0u) << c.path;
    }
}

TEST_F(WebRoot, GzipOnlyWhenTheClientAcceptsItAndNeverForPictures) {
    const auto zipped = Ask(server->Port(), "/index.wasm", "Accept-Encoding: gzip, deflate, br\r\n");
    ASSERT_TRUE(zipped);
    EXPECT_EQ(zipped->status, 200);
    EXPECT_EQ(zipped->Header("content-encoding"), "gzip");
    EXPECT_EQ(zipped->Header("vary"), "Accept-Encoding");
    // Comparing sizes shows the body really was compressed, not just labelled so.
    EXPECT_LT(zipped->body.size(), wasm.size() / 2);
    EXPECT_EQ(Gunzip(zipped->body), wasm);
    // a second ask is served from the kept copy, the same bytes
    const auto again = Ask(server->Port(), "/index.wasm", "Accept-Encoding: gzip\r\n");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->body, zipped->body);

    // Three ways of not accepting gzip: refused by a zero weight, left out of the list, and no
    // header at all.
    for (const char* refusing : {"Accept-Encoding: gzip;q=0\r\n", "Accept-Encoding: identity\r\n", ""}) {
        const auto plain = Ask(server->Port(), "/index.wasm", refusing);
        ASSERT_TRUE(plain);
        EXPECT_EQ(plain->headers.count("content-encoding"), 0u) << refusing;
        EXPECT_EQ(plain->body, wasm) << refusing;
    }
    const auto png = Ask(server->Port(), "/pictures/icon.png", "Accept-Encoding: gzip\r\n");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->headers.count("content-encoding"), 0u);
}

TEST_F(WebRoot, AChangedFileIsServedAnew) {
    // The first ask lets a compressed copy of the old content be kept, which the later ask must
    // not return.
    ASSERT_EQ(Ask(server->Port(), "/index.wasm", "Accept-Encoding: gzip\r\n")->status, 200);
    Write(root / "index.wasm", "new build");
    // A time 5 s ahead differs from the first version's even where the file system stores coarse
    // times.
    std::filesystem::last_write_time(root / "index.wasm",
                                     std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5));
    const auto a = Ask(server->Port(), "/index.wasm", "Accept-Encoding: gzip\r\n");
    ASSERT_TRUE(a);
    EXPECT_EQ(Gunzip(a->body), "new build");
    const auto js = Ask(server->Port(), "/index.js", "Accept-Encoding: gzip\r\n");
    ASSERT_TRUE(js);
    // compressed once at most, by whichever layer does it
    const std::string coding = js->Header("content-encoding");
    EXPECT_TRUE(coding.empty() || coding == "gzip") << coding;
    EXPECT_EQ(coding == "gzip" ? Gunzip(js->body) : js->body, "var Module = {};\n");
}

TEST_F(WebRoot, PathsNeverLeaveTheWebRoot) {
    // Climbing is tried plainly and percent-encoded (%2e is a dot, %2f a slash, %5c a backslash),
    // next to a symlink, a hidden file and absolute paths. Any status but 200 passes.
    const char* attempts[] = {"/../secret.txt", "/docs/../../secret.txt", "/%2e%2e/secret.txt", "/%2E%2E%2Fsecret.txt",
                              "/..%2fsecret.txt", "/link.txt", "/.hidden", "/docs/%2e%2e/%2e%2e/secret.txt",
                              "/..\\secret.txt", "/%5c..%5csecret.txt", "//etc/passwd", "/docs/../../../../etc/passwd"};
    for (const char* path : attempts) {
        const auto a = Ask(server->Port(), path);
        ASSERT_TRUE(a) << path;
        EXPECT_NE(a->status, 200) << path;
        EXPECT_EQ(a->body.find("outside the web root"), std::string::npos) << path;
        // "root:" would appear if the system's passwd file had been served.
        EXPECT_EQ(a->body.find("root:"), std::string::npos) << path;
        EXPECT_EQ(a->body.find("hidden"), std::string::npos) << path;
    }
    // the same rules without a server in between
    EXPECT_EQ(StaticFiles::SafeRelative("/"), "index.html");
    EXPECT_EQ(StaticFiles::SafeRelative("/a//b.js"), "a/b.js");
    // An empty result means refused. Besides dot segments this covers backslashes, a missing
    // leading slash, hidden folders at any depth and colons.
    for (const char* refused : {"/..", "/a/../b", "/./a", "/a\\b", "relative", "", "/a/.git/config", "/c:x"})
        EXPECT_EQ(StaticFiles::SafeRelative(refused), "") << refused;
    // The explicit length keeps the zero byte and the b after it; as a plain C string this would
    // be just "/a".
    EXPECT_EQ(StaticFiles::SafeRelative(std::string("/a\0b", 4)), "");
}

TEST_F(WebRoot, TheResearchEndpointStaysBesideTheGame) {
    // the game's start-up test post is answered by the protocol, not by a file
    const auto a = Ask(server->Port(), ResearchServer::scriptPath,
                       "Content-Type: application/x-www-form-urlencoded\r\n", "POST",
                       "FunctionName=1&Data=499930%3Bqdvbajzjimx");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->status, 200);
    EXPECT_EQ(a->body.find("<!doctype html>"), std::string::npos);
}

// Needs no server: Usable reports through why which condition failed, first a missing folder and
// then a folder without its start page.
TEST(WebRootFolder, AFolderWithoutTheGameIsNotUsable) {
    std::string why;
    EXPECT_FALSE(StaticFiles("/nonexistent/altuvo-web").Usable(why));
    EXPECT_NE(why.find("not a folder"), std::string::npos);
    const auto empty = std::filesystem::temp_directory_path() / "altuvo-web-empty-test";
    std::filesystem::create_directories(empty);
    EXPECT_FALSE(StaticFiles(empty).Usable(why));
    EXPECT_NE(why.find("index.html"), std::string::npos);
    std::filesystem::remove_all(empty);
}

} // namespace
