#pragma once
// ---------------------------------------------------------------------------
// Node: one object of the scene graph. It owns its children and its
// components; position and rotation are local to the parent.
// ---------------------------------------------------------------------------
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

namespace engine {

class Scene;

class Node {
public:
    explicit Node(std::string name = "Node");
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // --- Identity --------------------------------------------------------
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;                       // index of a named layer (see Layers)
    // A static node ("static": true in a scene file) and its whole subtree
    // never move, so the renderer may merge their meshes (StaticBatcher).
    bool isStatic = false;
    bool StaticInHierarchy() const {
        for (const Node* n = this; n; n = n->parent)
            if (n->isStatic) return true;
        return false;
    }

    // --- Activity --------------------------------------------------------
    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const;
    // Activating a node wakes components of its subtree that have not had
    // Awake yet (they were created inactive).
    void SetActive(bool active);

    // --- Transform (local to the parent) ----------------------------------
    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

    glm::vec3 GetPosition() const;
    void SetPosition(const glm::vec3& world);
    glm::quat GetRotation() const;
    void SetRotation(const glm::quat& world);
    glm::vec3 GetLossyScale() const;
    glm::vec3 GetLocalEulerAngles() const;            // degrees
    void SetLocalEulerAngles(const glm::vec3& degrees);  // applied z, then x, then y
    glm::mat4 LocalToWorldMatrix() const;
    glm::mat4 WorldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& world) const;
    glm::vec3 Forward() const { return GetRotation() * glm::vec3(0, 0, 1); }
    glm::vec3 Up() const { return GetRotation() * glm::vec3(0, 1, 0); }
    glm::vec3 Right() const { return GetRotation() * glm::vec3(1, 0, 0); }

    // --- Hierarchy ---------------------------------------------------------
    Node* Parent() const { return parent; }
    const std::vector<std::unique_ptr<Node>>& Children() const { return children; }
    std::size_t ChildCount() const { return children.size(); }
    Node* Child(std::size_t i) const { return children[i].get(); }
    Node* CreateChild(std::string childName);
    Node* AddChild(std::unique_ptr<Node> child);   // keeps the child's local pose
    // Moves this node under newParent (nullptr: a root of its scene);
    // keepWorld keeps its world pose, otherwise its local pose.
    void SetParent(Node* newParent, bool keepWorld = true);
    int GetSiblingIndex() const;
    Node* Root();
    // A direct descendant by child name or by a path of child names "a/b/c".
    Node* Find(std::string_view path) const;
    Scene* GetScene() const;
    bool IsChildOf(const Node* ancestor) const;

    // --- Components ------------------------------------------------------
    template <class T, class... Args> T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    Component* AddComponent(std::unique_ptr<Component> component) { return Attach(std::move(component)); }
    template <class T> T* GetComponent() const {
        for (auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed) return t;
        return nullptr;
    }
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : children)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectComponents<T>(out, includeInactive);
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

    // --- Scene membership ----------------------------------------------
    // Only roots can survive scene loads; a child follows its root.
    void DontDestroyOnLoad();
    bool SurvivesSceneLoads() const;

    // Marks the node for destruction at the end of the frame.
    bool PendingDestroy() const { return pendingDestroy; }

    // Called from the destructor of every node, so that work bound to a node
    // elsewhere (tweens, delayed calls) ends with it.
    using DestroyHook = void (*)(Node* node);
    static void AddDestroyHook(DestroyHook hook);

private:
    friend class Scene;
    friend class SceneManager;
    friend class Loop;
    friend void Destroy(Node* node);
    Component* Attach(std::unique_ptr<Component> component);
    template <class T> void CollectComponents(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        for (auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed) out.push_back(t);
        for (auto& ch : children) ch->CollectComponents<T>(out, includeInactive);
    }
    void DestroyComponents();   // OnDestroy on this subtree, children first

    static inline std::vector<DestroyHook> destroyHooks;
    bool activeSelf = true;
    bool pendingDestroy = false;
    Node* parent = nullptr;
    Scene* scene = nullptr;     // set on roots; children ask their root
    std::vector<std::unique_ptr<Node>> children;
    std::vector<std::unique_ptr<Component>> components;
};

// Destroys a node (with its subtree) or a component at the end of the frame.
void Destroy(Node* node);
void Destroy(Component* component);

} // namespace engine
