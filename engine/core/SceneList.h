#pragma once
// ---------------------------------------------------------------------------
// SceneList: the scenes of the build in index order, read from
// content/scenes/build.txt (one scene name a line; blank lines and lines
// starting with '#' are skipped). Scenes are loaded by name through
// SceneManager; the list gives them the index a build's scene list has.
// ---------------------------------------------------------------------------
#include <string>
#include <vector>

namespace engine {

class SceneList {
public:
    // Read on first use; empty (logged) when the file is missing.
    static const std::vector<std::string>& Names();
    // The first index of name, or -1.
    static int IndexOf(const std::string& name);
    // The name at index, or "" outside the list.
    static std::string NameAt(int index);
    // The index of the loaded scene, or -1 when it is not in the list.
    static int ActiveIndex();

    // Replaces the list (tests, tools); Reset reads the file again on next use.
    static void Set(std::vector<std::string> names);
    static void Reset();

private:
    static inline std::vector<std::string> names;
    static inline bool loaded = false;
};

} // namespace engine
