/*
 * Gives scenes a number by their position in a text list. Names fills the shared list on first use
 * and the lookups go through it, so Set before the first lookup keeps the file from being read at
 * all.
 */
#include "engine/core/SceneList.h"

#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"

namespace engine {

const std::vector<std::string>& SceneList::Names() {
    if (loaded) return names;
    // Set before reading, so a missing file is warned about once and not on every lookup.
    loaded = true;
    names.clear();
    const auto text = Resources::ReadText("scenes/build.txt");
    if (!text) {
        Log::Warning("SceneList: scenes/build.txt is missing; no scene has a build index");
        return names;
    }
    std::istringstream in(*text);
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        std::size_t b = line.find_first_not_of(" \t");
        // Leading blanks do not count: "  # old" is skipped as a comment, and "  Menu " is stored
        // as "Menu".
        if (b == std::string::npos || line[b] == '#') continue;
        names.push_back(line.substr(b));
    }
    return names;
}

int SceneList::IndexOf(const std::string& name) {
    const auto& n = Names();
    for (std::size_t i = 0; i < n.size(); ++i)
        if (n[i] == name) return static_cast<int>(i);
    return -1;
}

std::string SceneList::NameAt(int index) {
    const auto& n = Names();
    // The index is checked as a signed number first; cast to size_t, -1 would become a huge value.
    if (index < 0 || index >= static_cast<int>(n.size())) return "";
    return n[static_cast<std::size_t>(index)];
}

int SceneList::ActiveIndex() { return IndexOf(SceneManager::ActiveName()); }

void SceneList::Set(std::vector<std::string> list) {
    names = std::move(list);
    loaded = true;
}

void SceneList::Reset() {
    names.clear();
    loaded = false;
}

} // namespace engine
