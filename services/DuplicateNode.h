#pragma once
// ---------------------------------------------------------------------------
// DuplicateNode: removes the node of a second copy of a component that keeps
// one live instance. Destruction waits for the end of a frame, so a copy
// found while its scene wakes up is never freed under the loader's feet.
// ---------------------------------------------------------------------------
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Sequence.h"

class DuplicateNode {
public:
    static void Destroy(engine::Component& duplicate) {
        if (engine::SceneManager::InFrame()) engine::Destroy(duplicate.node);
        else duplicate.StartSequence(DestroyInNextFrame(duplicate.node));
    }

private:
    static engine::Sequence DestroyInNextFrame(engine::Node* node) {
        co_await engine::NextFrame();
        engine::Destroy(node);
    }
};
