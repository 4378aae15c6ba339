/*
 * Keeps the root nodes a scene owns and finds nodes among them by path or name. AddRoot takes
 * ownership and points the node at this scene; DetachRoot clears that pointer and hands ownership
 * back, so the node is freed if the caller drops the result.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <functional>

#include "engine/core/Node.h"

namespace engine {

Scene::~Scene() { Clear(); }

Node* Scene::CreateRoot(std::string nodeName) { return AddRoot(std::make_unique<Node>(std::move(nodeName))); }

Node* Scene::AddRoot(std::unique_ptr<Node> node) {
    if (!node) return nullptr;
    node->parent = nullptr;
    node->scene = this;
    roots.push_back(std::move(node));
    return roots.back().get();
}

std::unique_ptr<Node> Scene::DetachRoot(Node* node) {
    auto it = std::find_if(roots.begin(), roots.end(), [node](auto& r) { return r.get() == node; });
    if (it == roots.end()) return nullptr;
    std::unique_ptr<Node> out = std::move(*it);
    roots.erase(it);
    out->scene = nullptr;
    return out;
}

// Roots may share a name, so a miss moves on to the next one: with two roots "Car", "Car/Door"
// returns the door of the first that has it.
Node* Scene::Find(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (auto& r : roots) {
        if (r->name != first) continue;
        if (slash == std::string_view::npos) return r.get();
        if (Node* n = r->Find(path.substr(slash + 1))) return n;
    }
    return nullptr;
}

Node* Scene::FindAnywhere(std::string_view nodeName) const {
    std::function<Node*(Node*)> walk = [&](Node* n) -> Node* {
        if (n->name == nodeName) return n;
        for (auto& c : n->Children())
            if (Node* hit = walk(c.get())) return hit;
        return nullptr;
    };
    for (auto& r : roots)
        if (Node* hit = walk(r.get())) return hit;
    return nullptr;
}

void Scene::Clear() {
    // Every root's components go before any node is freed, so teardown code can still reach other
    // roots.
    for (auto& r : roots) r->DestroyComponents();
    roots.clear();
}

} // namespace engine
