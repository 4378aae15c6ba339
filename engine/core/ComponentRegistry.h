#pragma once
// ---------------------------------------------------------------------------
// ComponentRegistry: creates components by type name and fills the fields a
// scene file sets. Each component type registers itself once, from its
// library's Register...Components() function:
//
//   engine::ComponentRegistry::Type<CrashManager>("CrashManager")
//       .Field("forceMultiplier", &CrashManager::forceMultiplier)
//       .Field("pelvis", &CrashManager::pelvis);     // Node* by path
//
// Field kinds: bool, int, float, double, std::string (also resource paths),
// glm::vec2/vec3/vec4 (colours are vec4 RGBA 0-1), glm::quat (JSON: Euler
// degrees [x, y, z] or {"x","y","z","w"}), AnimationCurve, Node* (a path,
// resolved after the whole scene is built), enums (JSON integers), and
// std::vector of float, int, std::string or Node*, and EventList (scene
// calls of registered methods, see EventList.h).
//
// Methods that scene event lists may call are registered the same way:
//   .Method("ShowPreviousMenu", &MenuManager::ShowPreviousMenu)   // no argument
//   .Method("SetVisibility", &Menu::SetVisibility)                // bool, int, float, string or Node*
//   .Call("ShowMenu", [](MenuManager& m, const engine::MethodArgument& a) { ... });
// ---------------------------------------------------------------------------
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/EventList.h"

namespace engine {

class Node;

// Collects node references while a scene is built and resolves them once
// every node exists.
class SceneLinker {
public:
    void Defer(Node* from, std::string path, std::function<void(Node*)> assign);
    void Resolve(class Scene& scene);
    std::vector<std::string> errors;

private:
    struct Pending {
        Node* from;
        std::string path;
        std::function<void(Node*)> assign;
    };
    std::vector<Pending> pending;
};

namespace detail {
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
// Converts one JSON value into a field; false when the value does not fit.
bool Assign(bool& out, const nlohmann::json& j);
bool Assign(int& out, const nlohmann::json& j);
bool Assign(float& out, const nlohmann::json& j);
bool Assign(double& out, const nlohmann::json& j);
bool Assign(std::string& out, const nlohmann::json& j);
bool Assign(glm::vec2& out, const nlohmann::json& j);
bool Assign(glm::vec3& out, const nlohmann::json& j);
bool Assign(glm::vec4& out, const nlohmann::json& j);
bool Assign(glm::quat& out, const nlohmann::json& j);
bool Assign(AnimationCurve& out, const nlohmann::json& j);
} // namespace detail

// The argument of a method called from a scene event list.
struct MethodArgument {
    const nlohmann::json& value;   // the call's fixed argument, else the invoked value, else null
    Node* node = nullptr;          // the call's node argument, if any
};

class ComponentRegistry {
public:
    using Method = std::function<void(Component&, const MethodArgument&)>;
    using Setter = std::function<bool(Component&, const nlohmann::json&, Node* owner, SceneLinker&)>;
    struct TypeInfo {
        std::string name;
        std::function<std::unique_ptr<Component>()> create;
        std::map<std::string, Setter> fields;
        std::map<std::string, Method> methods;
        std::function<bool(const Component&)> isType;
    };

    template <class T> class Builder {
    public:
        explicit Builder(TypeInfo& t) : info(t) {}
        // B is T or a base class of T (fields declared in a base).
        template <class M, class B> Builder& Field(const std::string& name, M B::*member) {
            static_assert(std::is_base_of_v<B, T>);
            info.fields[name] = [member](Component& c, const nlohmann::json& j, Node* owner, SceneLinker& linker) {
                return SetMember(static_cast<B&>(static_cast<T&>(c)).*member, j, owner, linker);
            };
            return *this;
        }
        // A field of a class-level (static) variable, set by a scene file.
        template <class M> Builder& Static(const std::string& name, M* variable) {
            info.fields[name] = [variable](Component&, const nlohmann::json& j, Node* owner, SceneLinker& linker) {
                return SetMember(*variable, j, owner, linker);
            };
            return *this;
        }

        Builder& Method(const std::string& name, void (T::*fn)()) {
            info.methods[name] = [fn](Component& c, const MethodArgument&) { (static_cast<T&>(c).*fn)(); };
            return *this;
        }
        template <class A> Builder& Method(const std::string& name, void (T::*fn)(A)) {
            using V = std::remove_cvref_t<A>;
            info.methods[name] = [fn, name](Component& c, const MethodArgument& a) {
                if constexpr (std::is_same_v<V, Node*>) {
                    (static_cast<T&>(c).*fn)(a.node);
                } else {
                    V v{};
                    if constexpr (std::is_enum_v<V>) {
                        if (!a.value.is_number_integer()) return ArgumentMismatch(name);
                        v = static_cast<V>(a.value.template get<int>());
                    } else if (!detail::Assign(v, a.value)) {
                        return ArgumentMismatch(name);
                    }
                    (static_cast<T&>(c).*fn)(v);
                }
            };
            return *this;
        }
        Builder& Call(const std::string& name, std::function<void(T&, const MethodArgument&)> fn) {
            info.methods[name] = [fn](Component& c, const MethodArgument& a) { fn(static_cast<T&>(c), a); };
            return *this;
        }

    private:
        TypeInfo& info;
    };

    template <class T> static Builder<T> Type(const std::string& name) {
        TypeInfo& t = Types()[name];
        t.name = name;
        t.create = [] { return std::unique_ptr<Component>(new T()); };
        t.isType = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        return Builder<T>(t);
    }

    static const TypeInfo* Find(const std::string& name);
    static std::unique_ptr<Component> Create(const std::string& name);
    // Sets one field; false (and nothing changed) when the type has no such
    // field or the value does not fit.
    static bool SetField(const std::string& type, Component& c, const std::string& field,
                         const nlohmann::json& value, Node* owner, SceneLinker& linker);

    // Calls a registered method on the first component of that type on
    // target; false (logged) when there is none.
    static bool InvokeMethod(Node* target, const std::string& type, const std::string& method, const MethodArgument& arg);
    static void ArgumentMismatch(const std::string& method);
    static bool SetEventCalls(std::vector<EventCall>& calls, const nlohmann::json& j, Node* owner, SceneLinker& linker);

    template <class M> static bool SetMember(M& m, const nlohmann::json& j, Node* owner, SceneLinker& linker) {
        if constexpr (IsEventList<M>::value) {
            return SetEventCalls(m.calls, j, owner, linker);
        } else if constexpr (std::is_same_v<M, Node*>) {
            if (j.is_null()) { m = nullptr; return true; }
            if (!j.is_string()) return false;
            M* target = &m;
            linker.Defer(owner, j.get<std::string>(), [target](Node* n) { *target = n; });
            return true;
        } else if constexpr (std::is_enum_v<M>) {
            if (!j.is_number_integer()) return false;
            m = static_cast<M>(j.get<int>());
            return true;
        } else if constexpr (detail::IsVector<M>::value) {
            if (!j.is_array()) return false;
            M out(j.size());
            for (std::size_t i = 0; i < j.size(); ++i)
                if (!SetMember(out[i], j[i], owner, linker)) return false;
            m = std::move(out);
            return true;
        } else {
            return detail::Assign(m, j);
        }
    }

private:
    static std::map<std::string, TypeInfo>& Types();
};

} // namespace engine
