#pragma once
// ---------------------------------------------------------------------------
// Scene: a named list of root nodes.
// ---------------------------------------------------------------------------
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Node.h"

namespace engine {

class Scene {
public:
    explicit Scene(std::string sceneName = "") : name(std::move(sceneName)) {}
    ~Scene();

    std::string name;
    Node* CreateRoot(std::string nodeName);
    Node* AddRoot(std::unique_ptr<Node> node);
    std::unique_ptr<Node> DetachRoot(Node* node);
    const std::vector<std::unique_ptr<Node>>& Roots() const { return roots; }
    // A node by absolute path "Root/child/grandchild".
    Node* Find(std::string_view path) const;
    // The first node of that name anywhere in the scene, depth first.
    Node* FindAnywhere(std::string_view nodeName) const;
    // OnDestroy on every component, then frees the nodes.
    void Clear();

private:
    friend class Node;
    std::vector<std::unique_ptr<Node>> roots;
};

} // namespace engine
