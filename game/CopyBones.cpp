/*
 * Rebinds the other node's skinned mesh to this node's bones: Bind indexes them by name, fills a
 * new list slot by slot and swaps it in at the end.
 */
#include "game/CopyBones.h"

#include <map>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/SkinnedMeshRenderer.h"

void CopyBones::Bind() {
    auto* own = node->GetComponent<engine::SkinnedMeshRenderer>();
    auto* target = other ? other->GetComponent<engine::SkinnedMeshRenderer>() : nullptr;
    if (!own || !target) {
        engine::Log::Warning("CopyBones on " + node->name + ": needs a skinned mesh here and on its other node");
        return;
    }
    std::map<std::string, engine::Node*> byName;
    for (engine::Node* bone : own->bones)
        if (bone) byName[bone->name] = bone;   // a repeated name maps to the later bone

    // Slots start as null, so those not reached before the break stay null in the target. With
    // five bones and a miss at index 2, slots 0 and 1 are bound and 2 to 4 are null.
    std::vector<engine::Node*> bound(target->bones.size(), nullptr);
    for (std::size_t i = 0; i < target->bones.size(); ++i) {
        const engine::Node* wanted = target->bones[i];
        const std::string name = wanted ? wanted->name : std::string();
        auto found = byName.find(name);
        if (found == byName.end()) {
            engine::Log::Warning("Unable to map bone \"" + name + "\" to target skeleton.");
            break;
        }
        bound[i] = found->second;
    }
    target->bones = std::move(bound);
}
