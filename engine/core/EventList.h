#pragma once
// ---------------------------------------------------------------------------
// EventList: a list of callbacks, some configured in a scene file (calls of a
// registered method on a component of a target node), some added by code
// (listeners). Invoke runs the scene's calls in their order, then the
// listeners in the order they were added.
//
// Scene-file form of a field of this kind (see ComponentRegistry):
//   "onClick": [
//     { "target": "Canvas/Menu", "component": "MenuManager", "method": "ShowPreviousMenu" },
//     { "target": "./Panel", "component": "Menu", "method": "SetVisibility", "argument": true },
//     { "target": "Canvas", "component": "MenuManager", "method": "ShowMenu", "node": "Canvas/Options" } ]
// "target" is a node path resolved like every node reference; "argument" is
// a fixed JSON value (bool, number, string) and "node" a node argument. A
// call without "argument" passes the value the event is invoked with, if
// any. A missing node, component or method is logged when invoked and
// skipped.
// ---------------------------------------------------------------------------
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class Node;

// One call configured in a scene file.
struct EventCall {
    Node* target = nullptr;
    std::string targetPath;      // as written, for messages
    std::string component;       // registered component type name
    std::string method;          // registered method name
    nlohmann::json argument;     // null: none given
    Node* argumentNode = nullptr;
    bool hasArgumentNode = false;
};

namespace detail {
// Runs one scene call; dynamic is the invoked value (null when none).
void InvokeEventCall(const EventCall& call, const nlohmann::json& dynamic);
} // namespace detail

template <class... Args> class EventList {
public:
    using Listener = std::function<void(Args...)>;

    std::vector<EventCall> calls;   // from the scene file

    int AddListener(Listener listener) {
        listeners.emplace_back(++nextId, std::move(listener));
        return nextId;
    }
    void RemoveListener(int id) {
        for (auto it = listeners.begin(); it != listeners.end(); ++it)
            if (it->first == id) {
                listeners.erase(it);
                return;
            }
    }
    void RemoveAllListeners() { listeners.clear(); }
    std::size_t ListenerCount() const { return listeners.size(); }
    std::size_t Count() const { return calls.size() + listeners.size(); }

    void Invoke(Args... args) const {
        nlohmann::json dynamic;
        if constexpr (sizeof...(Args) == 1) dynamic = ToJson(args...);
        for (const EventCall& c : calls) detail::InvokeEventCall(c, dynamic);
        // A listener may add or remove listeners: run a copy.
        const auto snapshot = listeners;
        for (const auto& l : snapshot) l.second(args...);
    }

private:
    template <class A> static nlohmann::json ToJson(const A& a) {
        if constexpr (std::is_enum_v<A>) return static_cast<int>(a);
        else return nlohmann::json(a);
    }
    std::vector<std::pair<int, Listener>> listeners;
    int nextId = 0;
};

template <class T> struct IsEventList : std::false_type {};
template <class... A> struct IsEventList<EventList<A...>> : std::true_type {};

} // namespace engine
