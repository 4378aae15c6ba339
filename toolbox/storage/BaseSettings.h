#pragma once
// ---------------------------------------------------------------------------
// BaseSettings: the base of an app's user-settings record, kept as compact
// JSON in the preferences store (engine::Prefs) under the record type's full
// name, namespace included ("game::MySettings").
//
//   struct MySettings : ostrane::toolbox::BaseSettings {
//       static constexpr const char* typeName = "game::MySettings";
//       bool subtitles = true;
//       float volume = 0.8f;
//       nlohmann::ordered_json ToJson() const override { return {{"subtitles", subtitles}, {"volume", volume}}; }
//       void FromJson(const nlohmann::ordered_json& j) override { ... }
//   };
//
// C++ has no run-time type names to store under, so a record names itself:
// a static typeName for the generic operations and FullTypeName() (the
// same text) for Save on an object. Load and Import give nullopt (never a
// half-read record) when nothing usable is stored; Save writes one durable
// Prefs commit.
// ---------------------------------------------------------------------------
#include <concepts>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/prefs/Prefs.h"

namespace ostrane::toolbox {

class BaseSettings {
public:
    virtual ~BaseSettings() = default;

    virtual std::string FullTypeName() const = 0;
    virtual nlohmann::ordered_json ToJson() const = 0;
    // Throws (nlohmann's errors) on a member of the wrong kind.
    virtual void FromJson(const nlohmann::ordered_json& json) = 0;

    template <class T> static std::string GetKey() { return T::typeName; }

    template <class T> static std::string LoadJSON() { return engine::Prefs::GetString(GetKey<T>(), ""); }

    template <class T> static std::unique_ptr<T> Load() {
        if constexpr (!std::derived_from<T, BaseSettings>) {
            return nullptr;
        } else {
            return Import<T>(LoadJSON<T>());
        }
    }

    // Stores this record under its own type's key and flushes the store;
    // false when the store could not write it.
    bool Save() const;

    std::string Export() const { return ToJson().dump(); }

    template <class T> static std::unique_ptr<T> Import(const std::string& content) {
        if (content.empty()) return nullptr;
        try {
            auto record = std::make_unique<T>();
            record->FromJson(nlohmann::ordered_json::parse(content));
            return record;
        } catch (...) {
            return nullptr;
        }
    }
};

} // namespace ostrane::toolbox
