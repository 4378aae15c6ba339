#include "toolbox/presentation/Tags.h"

#include <functional>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "toolbox/presentation/TagsDefinition.h"

namespace ostrane::toolbox {

void Tags::SwitchTags(const std::string& tag, const TagsDefinition* definition) {
    if (!definition) {
        engine::Log::Error("You must provide a valid tag definition.");
        return;
    }
    std::vector<engine::Node*> all;
    std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
        all.push_back(n);
        for (auto& c : n->Children()) walk(c.get());
    };
    for (auto& r : engine::SceneManager::Active().Roots()) walk(r.get());
    for (engine::Node* n : all)
        if (n->tag != tag && definition->GetIdByTag(n->tag) >= 0) engine::Destroy(n);
    for (engine::Node* n : all)
        if (n->tag == tag) n->SetActive(true);
}

} // namespace ostrane::toolbox
