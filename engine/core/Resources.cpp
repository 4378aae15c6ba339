/*
 * Turns relative resource names into files under one content folder and reads them as text. The
 * root is either set by SetRoot or worked out on first use and then kept. Lookups report failure
 * with an empty optional.
 */
#include "engine/core/Resources.h"

#include <fstream>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace engine {

namespace fs = std::filesystem;

namespace {
fs::path& RootRef() {
    static fs::path root;
    return root;
}

// The environment variable wins, then a content folder near the executable, then the build-time or
// relative path.
fs::path DefaultRoot() {
    if (const char* env = std::getenv("ALTUVO_CONTENT_DIR"); env && *env) return fs::path(env);
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // For /x/bin/game this tries /x/content and then /x/bin/content; a candidate counts only
        // if it holds a scenes folder.
        for (const fs::path& candidate : {exe.parent_path().parent_path() / "content", exe.parent_path() / "content"})
            if (fs::is_directory(candidate / "scenes", ec)) return candidate;
    }
#ifdef ALTUVO_CONTENT_OUT
    return fs::path(ALTUVO_CONTENT_OUT);
#else
    return fs::path("content");
#endif
}

// True when the path stays inside the content folder (no "..", no root).
bool Contained(const std::string& rel) {
    const fs::path p(rel);
    if (p.is_absolute()) return false;
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}
} // namespace

void Resources::SetRoot(const fs::path& root) { RootRef() = root; }

const fs::path& Resources::Root() {
    if (RootRef().empty()) RootRef() = DefaultRoot();
    return RootRef();
}

std::optional<fs::path> Resources::Find(const std::string& resourcePath, const std::vector<std::string>& extensions) {
    if (resourcePath.empty() || !Contained(resourcePath)) return std::nullopt;
    std::error_code ec;
    const fs::path base = Root() / resourcePath;
    // The exact name wins over the extensions, which are then tried in the caller's order: "icon"
    // with ".png" becomes "icon.png".
    if (fs::is_regular_file(base, ec)) return base;
    for (const auto& ext : extensions) {
        fs::path p = base;
        p += ext;
        if (fs::is_regular_file(p, ec)) return p;
    }
    return std::nullopt;
}

std::optional<std::string> Resources::ReadText(const std::string& relativePath) {
    // No extensions are passed, so the caller must give the full file name.
    auto p = Find(relativePath, {});
    if (!p) return std::nullopt;
    std::ifstream in(*p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace engine
