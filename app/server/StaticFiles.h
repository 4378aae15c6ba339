#pragma once
// ---------------------------------------------------------------------------
// StaticFiles: serves the files of one folder (the built web game) over the
// research server, registered as a GET prefix route on "/":
//
//   StaticFiles web(dir);
//   server.AddRoute({"GET", "/", [&web](const HttpRequest& r) { return web.Handle(r); }, true});
//
// "/" and a folder's path serve its index.html. Content types follow the
// file's extension (application/wasm for .wasm, ...). A client that accepts
// gzip gets the wasm and data files and the page's text (html, js, css,
// json) gzip-compressed, compressed once per file version and kept. Paths never leave the folder: a ".."
// segment, a hidden segment, a backslash or a NUL is refused, and a file
// that resolves (through links) outside the folder is not found. Only
// regular files of at most maxFileBytes are served. Handle may run on
// several request threads at once.
// ---------------------------------------------------------------------------
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "app/server/HttpRoute.h"

class StaticFiles {
public:
    explicit StaticFiles(std::filesystem::path root);

    // False (with the reason) when the folder does not exist or holds no
    // index.html.
    bool Usable(std::string& why) const;
    HttpReply Handle(const HttpRequest& request) const;

    // "text/html; charset=utf-8" for ".html", ...; application/octet-stream
    // for anything unknown.
    static std::string ContentType(const std::string& extension);
    // The relative file a request path names, or "" when it is refused.
    static std::string SafeRelative(const std::string& path);

    static constexpr std::size_t maxFileBytes = 256u << 20;

private:
    struct Cached {
        std::filesystem::file_time_type time;
        std::uintmax_t size = 0;
        std::shared_ptr<const std::string> raw;
        std::shared_ptr<const std::string> gzip;   // null until asked for
    };
    std::filesystem::path root;   // canonical when it exists
    mutable std::mutex mutex;
    mutable std::map<std::string, Cached> cache;   // by relative path
};
