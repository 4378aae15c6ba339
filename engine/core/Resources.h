#pragma once
// ---------------------------------------------------------------------------
// Resources: maps a resource path ("GUI/Button_Crash", "Sounds/Click",
// "MenuGUI/MenuGUI") to a file of the built content folder. The folder is,
// in order: SetRoot(), $ALTUVO_CONTENT_DIR, "content" next to the
// executable's folder, or the build tree's content folder.
// ---------------------------------------------------------------------------
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Resources {
public:
    static void SetRoot(const std::filesystem::path& root);
    static const std::filesystem::path& Root();
    // The file for a resource path, trying each extension in order (".png",
    // ".wav", ...); a path that leaves the content folder finds nothing.
    static std::optional<std::filesystem::path> Find(const std::string& resourcePath,
                                                     const std::vector<std::string>& extensions);
    // Reads a whole text file of the content folder; nullopt when missing.
    static std::optional<std::string> ReadText(const std::string& relativePath);
};

} // namespace engine
