/*
 * Keeps one table of factories by type name, which Register fills and Create searches.
 */
#include "engine/anim/StateMachineBehaviour.h"

namespace engine {

std::map<std::string, StateMachineBehaviour::Factory>& StateMachineBehaviour::Factories() {
    // Built on first use, so Register also works during static initialisation.
    static std::map<std::string, Factory> f;
    return f;
}

void StateMachineBehaviour::Register(const std::string& type, Factory factory) { Factories()[type] = std::move(factory); }

std::unique_ptr<StateMachineBehaviour> StateMachineBehaviour::Create(const std::string& type, const nlohmann::json& s) {
    auto it = Factories().find(type);
    return it == Factories().end() ? nullptr : it->second(s);
}

} // namespace engine
