/*
 * Adds, removes and looks up tags on nodes, and switches the active scene between tagged groups.
 * Carries is the shared test, joining a node's own tag with its Tags component; FindNodesWithTag
 * and SwitchTags apply it to the list from AllNodes.
 */
#include "toolbox/presentation/Tags.h"

#include <algorithm>
#include <functional>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "toolbox/presentation/TagsDefinition.h"

namespace ostrane::toolbox {

namespace {
std::vector<engine::Node*> AllNodes() {
    std::vector<engine::Node*> all;
    // A std::function, since the lambda has to call itself. Pushing before descending puts parents
    // ahead of their children.
    std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
        all.push_back(n);
        for (auto& c : n->Children()) walk(c.get());
    };
    for (auto& r : engine::SceneManager::Active().Roots()) walk(r.get());
    return all;
}
} // namespace

bool Tags::AddTag(const std::string& tag) {
    if (tag.empty() || HasTag(tag)) return false;
    if (definition && definition->GetIdByTag(tag) < 0) {
        engine::Log::Warning("Tags: \"" + tag + "\" is not a tag of this node's definition");
        return false;
    }
    tags.push_back(tag);
    return true;
}

bool Tags::RemoveTag(const std::string& tag) {
    auto it = std::find(tags.begin(), tags.end(), tag);
    if (it == tags.end()) return false;
    // Erases one match, which is enough for tags added through AddTag, as it refuses duplicates.
    tags.erase(it);
    return true;
}

bool Tags::HasTag(const std::string& tag) const { return std::find(tags.begin(), tags.end(), tag) != tags.end(); }

bool Tags::Carries(const engine::Node* node, const std::string& tag) {
    if (!node) return false;
    if (node->tag == tag) return true;
    const Tags* t = node->GetComponent<Tags>();
    return t && t->HasTag(tag);
}

std::vector<engine::Node*> Tags::FindNodesWithTag(const std::string& tag) {
    std::vector<engine::Node*> out;
    for (engine::Node* n : AllNodes())
        if (!n->PendingDestroy() && Carries(n, tag)) out.push_back(n);
    return out;
}

void Tags::SwitchTags(const std::string& tag, const TagsDefinition* definition) {
    if (!definition) {
        engine::Log::Error("You must provide a valid tag definition.");
        return;
    }
    // Decide everything first: outside a frame Destroy frees a node (and its
    // subtree) at once, so nothing may be read after the first one.
    const std::vector<engine::Node*> all = AllNodes();
    std::vector<engine::Node*> doomed, keep;
    for (engine::Node* n : all) {
        // The wanted tag wins: a node carrying both tag and another tag of the definition is kept.
        // Nodes with no tag of the definition land in neither list.
        if (Carries(n, tag)) {
            keep.push_back(n);
            continue;
        }
        for (const std::string& other : definition->tags)
            if (other != tag && Carries(n, other)) {
                doomed.push_back(n);
                break;
            }
    }
    auto under = [&](const engine::Node* n) {
        for (const engine::Node* d : doomed)
            if (d != n && n->IsChildOf(d)) return true;
        return false;
    };
    std::vector<engine::Node*> roots, survivors;
    // Only the topmost doomed nodes are destroyed, since each takes its subtree along; calling
    // Destroy on a descendant as well could use a freed pointer.
    for (engine::Node* n : doomed)
        if (!under(n)) roots.push_back(n);
    // A kept node below a doomed one goes with it, so it must not be activated afterwards.
    for (engine::Node* n : keep)
        if (!under(n) && std::find(doomed.begin(), doomed.end(), n) == doomed.end()) survivors.push_back(n);
    for (engine::Node* n : roots) engine::Destroy(n);
    for (engine::Node* n : survivors) n->SetActive(true);
}

} // namespace ostrane::toolbox
