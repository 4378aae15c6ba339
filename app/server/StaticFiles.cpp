/*
 * Handle turns the request path into a relative name, resolves it on disk, checks its place, type
 * and size, and then answers from a cache in memory keyed by that name. An entry is reused while
 * the file's modification time and size still match, and its gzip form is made by the first
 * request that accepts it. The mutex covers lookup, file read and compression, so concurrent
 * requests for a new file load it once. The body is copied into the reply after the lock is
 * released, through a shared pointer that stays valid even if the entry is replaced meanwhile.
 */
#include "app/server/StaticFiles.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
// above 0x7F would be where char is signed.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// "gzip" among the codings of an Accept-Encoding header, not refused with q=0.
bool AcceptsGzip(const std::string& header) {
    // For "br, gzip;q=0.5" the item "br" is skipped, then "gzip" matches and its q of "0.5" holds
    // a digit other than 0, so the answer is true.
    std::stringstream list(Lower(header));
    std::string item;
    while (std::getline(list, item, ',')) {
        const auto semicolon = item.find(';');
        // Without a semicolon the position is npos, and substr then takes the whole item.
        std::string coding = item.substr(0, semicolon);
        coding.erase(std::remove_if(coding.begin(), coding.end(), [](unsigned char c) { return std::isspace(c); }),
                     coding.end());
        if (coding != "gzip" && coding != "*") continue;
        if (semicolon == std::string::npos) return true;
        std::string params = item.substr(semicolon + 1);
        params.erase(std::remove_if(params.begin(), params.end(), [](unsigned char c) { return std::isspace(c); }),
                     params.end());
        if (params.rfind("q=", 0) != 0) return true;
        const std::string q = params.substr(2);
        return q.find_first_not_of("0.") != std::string::npos;   // q=0, q=0.0, q=0.000 refuse
    }
    return false;
}

// What a player downloads: the binary files and the page's text. Images
// are compressed already.
bool Compressible(const std::string& extension) {
    static const char* kinds[] = {".wasm", ".data", ".html", ".js", ".css", ".json", ".svg", ".txt"};
    return std::find(std::begin(kinds), std::end(kinds), extension) != std::end(kinds);
}

// Returns null when zlib fails; Handle then sends the raw bytes instead.
std::shared_ptr<const std::string> Gzip(const std::string& data) {
    z_stream z{};
    // windowBits 15 + 16: a gzip wrapper rather than zlib's
    if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return nullptr;
    // deflateBound gives the largest size the output can reach with these settings, so a single
    // deflate call with Z_FINISH is enough and no output loop is needed.
    std::string out(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    // zlib counts input in a 32-bit uInt; Handle's maxFileBytes limit of 256 MiB keeps the size
    // well within it.
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&z, Z_FINISH);
    // Cuts the buffer from the upper bound down to the bytes really written.
    out.resize(z.total_out);
    deflateEnd(&z);
    if (result != Z_STREAM_END) return nullptr;
    return std::make_shared<const std::string>(std::move(out));
}

HttpReply Plain(int status, const std::string& text) {
    HttpReply r;
    r.status = status;
    r.body = text + "\n";
    return r;
}

// Compares whole path components, not characters: /srv/web2 is not inside /srv/web, though the
// text is a prefix. Both paths should be canonical, since ".." and links are not resolved here.
bool Inside(const std::filesystem::path& root, const std::filesystem::path& file) {
    auto r = root.begin(), f = file.begin();
    for (; r != root.end(); ++r, ++f)
        if (f == file.end() || *r != *f) return false;
    return true;
}

} // namespace

StaticFiles::StaticFiles(std::filesystem::path folder) {
    std::error_code ec;
    auto canonical = std::filesystem::canonical(folder, ec);
    // canonical fails for a folder that does not exist; the path as given is kept so that Usable
    // can name it in its reason.
    root = ec ? folder : canonical;
}

bool StaticFiles::Usable(std::string& why) const {
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) {
        why = "the web root " + root.string() + " is not a folder";
        return false;
    }
    if (!std::filesystem::is_regular_file(root / "index.html", ec)) {
        why = "the web root " + root.string() + " has no index.html (build it with tools/build-web.sh)";
        return false;
    }
    return true;
}

std::string StaticFiles::ContentType(const std::string& extension) {
    static const std::map<std::string, std::string> types = {
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},         {".data", "application/octet-stream"},
        {".json", "application/json"},         {".css", "text/css; charset=utf-8"},
        {".png", "image/png"},                 {".jpg", "image/jpeg"},
        {".svg", "image/svg+xml"},             {".ico", "image/x-icon"},
        {".txt", "text/plain; charset=utf-8"}, {".map", "application/json"},
    };
    const auto it = types.find(Lower(extension));
    return it == types.end() ? "application/octet-stream" : it->second;
}

// An empty result means refusal. "/a//b/" gives "a/b", while "/../a" and "/.git/x" are refused at
// their first segment.
std::string StaticFiles::SafeRelative(const std::string& path) {
    if (path.empty() || path.front() != '/') return {};
    if (path.find('\0') != std::string::npos || path.find('\\') != std::string::npos) return {};
    std::string relative;
    std::stringstream segments(path.substr(1));
    std::string segment;
    while (std::getline(segments, segment, '/')) {
        if (segment.empty()) continue;                   // "//" and a trailing "/"
        if (segment.front() == '.') return {};            // "..", ".", hidden files
        // The loop variable is unsigned so that UTF-8 bytes of 0x80 and above are not taken for
        // control characters below 0x20.
        for (unsigned char c : segment)
            if (c < 0x20 || c == 0x7F || c == ':') return {};
        if (!relative.empty()) relative += '/';
        relative += segment;
    }
    // A path made only of slashes leaves nothing, and must become index.html here because the
    // empty string already stands for refusal.
    return relative.empty() ? "index.html" : relative;
}

HttpReply StaticFiles::Handle(const HttpRequest& request) const {
    std::string relative = SafeRelative(request.path);
    if (relative.empty()) return Plain(404, "not found");

    std::error_code ec;
    std::filesystem::path file = root / relative;
    if (std::filesystem::is_directory(file, ec)) {
        file /= "index.html";
        // The cache key follows the file, so "/docs" and "/docs/index.html" share one entry.
        relative += "/index.html";
    }
    // Links may point anywhere: what is served must resolve inside the root.
    const auto resolved = std::filesystem::canonical(file, ec);
    // canonical also reports an error for a missing file, so absent, outside and non-regular files
    // all get the same 404.
    if (ec || !Inside(root, resolved) || !std::filesystem::is_regular_file(resolved, ec)) return Plain(404, "not found");
    const auto size = std::filesystem::file_size(resolved, ec);
    if (ec || size > maxFileBytes) return Plain(404, "not found");
    const auto time = std::filesystem::last_write_time(resolved, ec);
    if (ec) return Plain(404, "not found");

    const std::string extension = Lower(resolved.extension().string());
    const bool gzip = Compressible(extension) && AcceptsGzip(request.Header("Accept-Encoding"));

    std::shared_ptr<const std::string> body;
    bool compressed = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A name not seen before gets an empty entry here; its null raw pointer forces the read
        // below.
        Cached& c = cache[relative];
        if (!c.raw || c.time != time || c.size != size) {
            std::ifstream in(resolved, std::ios::binary);
            std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // A length other than the size taken earlier means the file changed in between or was
            // not read whole. The entry is erased so that no partial content is kept.
            if (in.bad() || data.size() != size) {
                cache.erase(relative);
                return Plain(500, "the file could not be read");
            }
            // Replacing the whole entry also drops the old gzip form, which would otherwise belong
            // to the previous content.
            c = Cached{time, size, std::make_shared<const std::string>(std::move(data)), nullptr};
        }
        // If compression fails the pointer stays null: this reply goes out raw, and the next
        // request that accepts gzip tries again.
        if (gzip && !c.gzip) c.gzip = Gzip(*c.raw);
        compressed = gzip && c.gzip != nullptr;
        body = compressed ? c.gzip : c.raw;
    }

    HttpReply reply;
    reply.status = 200;
    reply.contentType = ContentType(extension);
    reply.body = *body;
    // Sent with the raw form too, so that a shared cache does not hand one client's encoding to
    // another that cannot use it.
    if (Compressible(extension)) reply.headers.emplace_back("Vary", "Accept-Encoding");
    if (compressed) reply.headers.emplace_back("Content-Encoding", "gzip");
    // A new build must reach the players: revalidate every time.
    reply.headers.emplace_back("Cache-Control", "no-cache");
    // Makes the browser keep to the declared type instead of guessing one from the content.
    reply.headers.emplace_back("X-Content-Type-Options", "nosniff");
    return reply;
}
