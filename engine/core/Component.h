#pragma once
// ---------------------------------------------------------------------------
// Component: behaviour attached to a Node. The Loop calls the lifecycle
// methods in the order of design.md; Awake runs when the component is
// created, Start before its first Update.
// ---------------------------------------------------------------------------
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

namespace engine {

class Component {
public:
    Component();
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // --- Lifecycle, overridden by behaviours -----------------------------
    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnGUI() {}
    virtual void OnDestroy() {}
    // Its node became active in the hierarchy again (after Awake; not for
    // the activation that wakes the component).
    virtual void OnEnable() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    virtual void OnTriggerStay(Collider* /*other*/) {}
    virtual void OnTriggerExit(Collider* /*other*/) {}

    // --- Timed step sequences ---------------------------------------------
    // The sequence runs at once up to its first wait, then resumes in the
    // frame's sequence phase. It ends when this component is destroyed.
    SequenceId StartSequence(Sequence sequence);
    void StopSequence(SequenceId id);
    void StopAllSequences();
    bool IsSequenceRunning(SequenceId id) const;

    // --- State --------------------------------------------------------------
    Node* node = nullptr;       // the owner; set before Awake
    std::string typeName;       // the registered type name, for scene files and dumps
    bool enabled = true;
    bool IsActiveAndEnabled() const;
    Node& GetNode() const { return *node; }

    // Every live component, in creation order (the Loop walks this list).
    static const std::vector<Component*>& All() { return live; }

    bool awoken = false;
    bool started = false;
    bool destroyed = false;

private:
    friend class Loop;
    friend class Node;
    static inline std::vector<Component*> live;
    std::vector<Sequence> sequences;
    void ResumeSequences();
};

} // namespace engine
