#pragma once
// ---------------------------------------------------------------------------
// LocalSave<T>: one record kept in the preferences store as JSON text under
// a key: its members by name in declaration order (T needs to_json and
// from_json for nlohmann::ordered_json), compact and masked with Bond::Switch
// when `mask` is set, indented otherwise. Every Save flushes the store.
// A stored text that cannot be unmasked or read leaves the record as it was,
// with "Errore salvataggio file." in the log.
// ---------------------------------------------------------------------------
#include <exception>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "toolbox/storage/Bond.h"

namespace ostrane::stagio {

template <class T> class LocalSave {
public:
    LocalSave(std::string storeKey, bool masked, T emptyInstance)
        : key(std::move(storeKey)), mask(masked), m_values(std::move(emptyInstance)) {
        Load(key, mask, m_values);
    }

    std::string key;
    bool mask = false;

    const T& values() const { return m_values; }
    void values(const T& v) { m_values = v; }

    void Save() { Save(key, m_values, mask); }
    void Load() { Load(key, mask, m_values); }

    // The stored form of a record.
    static std::string StoredText(const T& t, bool mask) {
        const nlohmann::ordered_json j = t;
        return mask ? toolbox::network::Bond::Switch(j.dump()) : j.dump(4);
    }

    static void Save(const std::string& key, const T& t, bool mask) {
        try {
            engine::Prefs::SetString(key, StoredText(t, mask));
            if (!engine::Prefs::Save()) engine::Log::Warning("local save: \"" + key + "\" could not be written to disk");
        } catch (const std::exception& e) {
            engine::Log::Error("local save: \"" + key + "\" not saved: " + e.what());
        }
    }

    static void Load(const std::string& key, bool mask, T& values) {
        if (!engine::Prefs::HasKey(key)) return;
        try {
            std::string text = engine::Prefs::GetString(key);
            if (text.empty()) return;
            if (mask) text = toolbox::network::Bond::Switch(text);
            T read = values;
            nlohmann::ordered_json::parse(text).get_to(read);
            values = std::move(read);
        } catch (const std::exception&) {
            engine::Log::Warning("Errore salvataggio file.");
        }
    }

private:
    T m_values;
};

} // namespace ostrane::stagio
