/*
 * Implements the scene tree: transforms, parenting, component attachment and destruction. Parents
 * own their children through unique_ptr and a scene owns its roots, so moving a node means moving
 * that ownership. World values are not cached but computed by walking up the parent links at each
 * call. Destroy only queues its target; FlushDestroyed runs the OnDestroy callbacks and then frees
 * the memory, at once outside a frame or at the end of the current one.
 */
#include "engine/core/Node.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Loop.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneManager.h"

namespace engine {

namespace {
std::vector<Node*> pendingNodes;
std::vector<Component*> pendingComponents;
} // namespace

Node::Node(std::string n) : name(std::move(n)) {}

Node::~Node() {
    // Children first, then our components: OnDestroy has been called by
    // DestroyComponents before a scene frees its nodes.
    children.clear();
    components.clear();
    // Hooks run last, when the children and components are already gone, so they can use the node
    // as a key but find nothing beneath it.
    for (DestroyHook hook : destroyHooks) hook(this);
}

// Adding the same hook twice has no effect, so each one runs once per node.
void Node::AddDestroyHook(DestroyHook hook) {
    for (DestroyHook h : destroyHooks)
        if (h == hook) return;
    destroyHooks.push_back(hook);
}

bool Node::ActiveInHierarchy() const {
    for (const Node* n = this; n; n = n->parent)
        if (!n->activeSelf) return false;
    return true;
}

// Only a change from inactive to active in the hierarchy wakes anything. Setting the flag under an
// inactive ancestor just stores it, and so does a change made while a scene is being built.
void Node::SetActive(bool active) {
    const bool was = ActiveInHierarchy();
    activeSelf = active;
    if (was || !ActiveInHierarchy() || SceneManager::building) return;
    // Components awake from an earlier activation hear that they are back.
    std::vector<Component*> back;
    // This list must be taken before AwakeSubtree runs; afterwards, newly woken components could
    // not be told from those that were awake before.
    CollectComponents<Component>(back, false);
    back.erase(std::remove_if(back.begin(), back.end(), [](Component* c) { return !c->awoken; }), back.end());
    SceneFile::AwakeSubtree(*this);
    for (Component* c : back)
        if (!c->destroyed && c->enabled) c->OnEnable();
}

// Each pass puts one more ancestor's translate * rotate * scale in front, so a point is
// transformed by the innermost node first.
glm::mat4 Node::LocalToWorldMatrix() const {
    glm::mat4 m(1.0f);
    for (const Node* n = this; n; n = n->parent)
        m = glm::translate(glm::mat4(1.0f), n->localPosition) * glm::mat4_cast(n->localRotation) *
            glm::scale(glm::mat4(1.0f), n->localScale) * m;
    return m;
}

glm::mat4 Node::WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

glm::vec3 Node::GetPosition() const {
    // The same composition as LocalToWorldMatrix, without building matrices:
    // world positions are read many times a frame by the pose and physics.
    glm::vec3 p = localPosition;
    // Scale, then rotate, then translate at each level: local (3,0,0) under an unrotated parent at
    // (1,0,0) with scale 2 gives 1 + 2*3 = 7 on x.
    for (const Node* n = parent; n; n = n->parent) p = n->localPosition + n->localRotation * (n->localScale * p);
    return p;
}

// Goes through the inverse of the parent's matrix, which needs every ancestor scale to be nonzero.
void Node::SetPosition(const glm::vec3& world) {
    localPosition = parent ? glm::vec3(parent->WorldToLocalMatrix() * glm::vec4(world, 1.0f)) : world;
}

// Multiplies rotations only, so ancestor scale has no influence; normalizing removes the drift of
// repeated products.
glm::quat Node::GetRotation() const {
    glm::quat q = localRotation;
    for (const Node* n = parent; n; n = n->parent) q = n->localRotation * q;
    return glm::normalize(q);
}

void Node::SetRotation(const glm::quat& world) {
    localRotation = parent ? glm::normalize(glm::inverse(parent->GetRotation()) * world) : glm::normalize(world);
}

// A per-axis product up the tree that ignores rotation, so it is not exact when a rotated node
// sits under an unevenly scaled one.
glm::vec3 Node::GetLossyScale() const { return parent ? parent->GetLossyScale() * localScale : localScale; }

void Node::SetLocalEulerAngles(const glm::vec3& d) {
    const glm::vec3 r = glm::radians(d);
    localRotation = glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
                    glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

glm::vec3 Node::GetLocalEulerAngles() const {
    // Inverse of R = Ry * Rx * Rz.
    const glm::mat3 m = glm::mat3_cast(localRotation);
    // m[col][row]
    const float sx = -m[2][1];
    // Rounding can push the sine slightly past 1, where asin would return NaN.
    float x = std::asin(std::clamp(sx, -1.0f, 1.0f));
    float y, z;
    // Away from x = ±90 degrees cos x is not zero, and it cancels out of both atan2 ratios.
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Near x = ±90 degrees y and z turn about the same axis and can't be separated, so z is
        // fixed at 0 and y takes the whole turn.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    // Brings an angle into 0 to 360: -90 becomes 270 and 400 becomes 40.
    auto wrap = [](float deg) {
        deg = std::fmod(deg, 360.0f);
        return deg < 0 ? deg + 360.0f : deg;
    };
    return {wrap(glm::degrees(x)), wrap(glm::degrees(y)), wrap(glm::degrees(z))};
}

glm::vec3 Node::TransformPoint(const glm::vec3& p) const {
    glm::vec3 w = p;
    for (const Node* n = this; n; n = n->parent) w = n->localPosition + n->localRotation * (n->localScale * w);
    return w;
}
glm::vec3 Node::InverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(WorldToLocalMatrix() * glm::vec4(p, 1.0f));
}
// Directions are only rotated; position and scale leave them unchanged, so their length is kept.
glm::vec3 Node::TransformDirection(const glm::vec3& d) const { return GetRotation() * d; }
glm::vec3 Node::InverseTransformDirection(const glm::vec3& d) const { return glm::inverse(GetRotation()) * d; }

Node* Node::CreateChild(std::string childName) { return AddChild(std::make_unique<Node>(std::move(childName))); }

Node* Node::AddChild(std::unique_ptr<Node> child) {
    child->parent = this;
    // Only roots carry a scene pointer; a child finds its scene through its root.
    child->scene = nullptr;
    children.push_back(std::move(child));
    return children.back().get();
}

void Node::SetParent(Node* newParent, bool keepWorld) {
    // Moving a node under itself or one of its descendants would make a cycle that owns itself, so
    // such calls are ignored.
    if (newParent == parent || newParent == this || (newParent && newParent->IsChildOf(this))) return;
    // The world pose has to be read while the old parent link is still in place.
    const glm::vec3 wp = GetPosition();
    const glm::quat wr = GetRotation();
    const glm::vec3 ws = GetLossyScale();
    // Holds ownership between the old and new place; without it, erasing the sibling entry would
    // delete this node.
    std::unique_ptr<Node> self;
    if (parent) {
        auto& sib = parent->children;
        auto it = std::find_if(sib.begin(), sib.end(), [this](auto& c) { return c.get() == this; });
        self = std::move(*it);
        sib.erase(it);
    } else if (Scene* s = scene) {
        self = s->DetachRoot(this);
    }
    if (!self) return;
    // The parent link still names the old parent here, so a child that becomes a root stays in the
    // scene it came from.
    Scene* targetScene = GetScene();
    if (!targetScene) targetScene = &SceneManager::Active();
    if (newParent) {
        newParent->AddChild(std::move(self));
    } else {
        parent = nullptr;
        targetScene->AddRoot(std::move(self));
    }
    if (keepWorld) {
        SetPosition(wp);
        SetRotation(wr);
        const glm::vec3 ps = parent ? parent->GetLossyScale() : glm::vec3(1.0f);
        // Undoes the new parent's scale: a world scale of 2 under a parent scale of 4 needs a
        // local scale of 0.5.
        localScale = ws / ps;
    }
}

// Roots report 0 whatever their place in the scene.
int Node::GetSiblingIndex() const {
    if (!parent) return 0;
    for (std::size_t i = 0; i < parent->children.size(); ++i)
        if (parent->children[i].get() == this) return static_cast<int>(i);
    return -1;
}

Node* Node::Root() {
    Node* n = this;
    while (n->parent) n = n->parent;
    return n;
}

// Takes one path part per level and follows the first child with that name, without going back to
// try a later sibling of the same name. Inactive nodes are found too, and an empty path gives
// nullptr.
Node* Node::Find(std::string_view path) const {
    const Node* cur = this;
    while (!path.empty() && cur) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Node* next = nullptr;
        for (auto& c : cur->children)
            if (c->name == part) {
                next = c.get();
                break;
            }
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return cur == this ? nullptr : const_cast<Node*>(cur);
}

Scene* Node::GetScene() const {
    const Node* n = this;
    while (n->parent) n = n->parent;
    return n->scene;
}

bool Node::IsChildOf(const Node* ancestor) const {
    for (const Node* n = parent; n; n = n->parent)
        if (n == ancestor) return true;
    return false;
}

Component* Node::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    // The node link and ownership are set before Awake, so Awake can already reach its node and
    // the other components.
    c->node = this;
    components.push_back(std::move(component));
    // A component added at run time wakes at once; scene loading wakes
    // components itself once every reference is resolved.
    if (!SceneManager::building) {
        c->awoken = true;
        c->Awake();
    }
    return c;
}

void Node::DontDestroyOnLoad() {
    Node* root = Root();
    if (root->scene == &SceneManager::Persistent()) return;
    if (Scene* s = root->scene) SceneManager::Persistent().AddRoot(s->DetachRoot(root));
}

bool Node::SurvivesSceneLoads() const { return GetScene() == &SceneManager::Persistent(); }

// Runs the callbacks but frees nothing. The destroyed flag is set first, so OnDestroy comes once
// per component and GetComponent no longer returns it. Components that never woke get no
// OnDestroy.
void Node::DestroyComponents() {
    for (auto& ch : children) ch->DestroyComponents();
    for (auto& c : components) {
        if (c->destroyed) continue;
        c->destroyed = true;
        c->StopAllSequences();
        if (c->awoken) c->OnDestroy();
    }
}

void Destroy(Node* node) {
    // The flag keeps a node from being queued twice.
    if (!node || node->pendingDestroy) return;
    node->pendingDestroy = true;
    pendingNodes.push_back(node);
    if (!SceneManager::InFrame()) SceneManager::FlushDestroyed();
}

void Destroy(Component* component) {
    if (!component || component->destroyed) return;
    pendingComponents.push_back(component);
    if (!SceneManager::InFrame()) SceneManager::FlushDestroyed();
}

void SceneManager::FlushDestroyed() {
    // Each queue is moved out before the loop, because OnDestroy may call Destroy and append to
    // it. Components go before nodes, as their node must still exist here.
    auto comps = std::move(pendingComponents);
    pendingComponents.clear();
    for (Component* c : comps) {
        if (c->destroyed) continue;
        c->destroyed = true;
        c->StopAllSequences();
        if (c->awoken) c->OnDestroy();
        Node* n = c->node;
        auto& list = n->components;
        list.erase(std::remove_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; }), list.end());
    }
    auto nodes = std::move(pendingNodes);
    pendingNodes.clear();
    // All callbacks run before any node is freed, so OnDestroy can still reach other nodes that
    // are going.
    for (Node* n : nodes) n->DestroyComponents();
    for (Node* n : nodes) {
        if (n->parent) {
            // A node whose ancestor is also going is freed with it.
            bool ancestorGoing = false;
            for (Node* a = n->parent; a; a = a->parent)
                if (a->pendingDestroy) ancestorGoing = true;
            if (ancestorGoing) continue;
            auto& sib = n->parent->children;
            sib.erase(std::remove_if(sib.begin(), sib.end(), [n](auto& p) { return p.get() == n; }), sib.end());
        } else if (n->scene) {
            // The scene gives up ownership of the root, and the reset deletes it with its subtree.
            n->scene->DetachRoot(n).reset();
        }
    }
}

} // namespace engine
