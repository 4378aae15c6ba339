#pragma once
// ---------------------------------------------------------------------------
// Settings: the run-wide holder of the app's settings record (a
// BaseSettings type). The first Get loads the record from the preferences
// store (or makes a new one with the type's defaults); every later Get hands
// out the same object; the holder saves it when it is destroyed.
//
//   auto* s = ostrane::toolbox::Settings::Get<MySettings>();
//   s->volume = 0.5f;                      // saved when the holder goes
//
// The holder is the registered component; else one found among the live
// components; else a new root node "[Settings]" carrying a new one. It
// survives scene loads. A second holder destroys its own node. Asking Get
// for another record type than the one loaded first throws std::bad_cast.
// Main thread only.
// ---------------------------------------------------------------------------
#include <memory>
#include <typeinfo>

#include "engine/core/Component.h"
#include "toolbox/storage/BaseSettings.h"

namespace ostrane::toolbox {

class Settings : public engine::Component {
public:
    void Awake() override;
    void OnDestroy() override;

    template <class T> static T* Get() {
        Settings& holder = instance();
        if (!holder.m_loadedSettings) {
            if constexpr (std::derived_from<T, BaseSettings>) {
                std::unique_ptr<T> record = BaseSettings::Load<T>();
                if (!record) record = std::make_unique<T>();
                holder.m_loadedSettings = std::move(record);
            } else {
                return nullptr;
            }
        }
        if constexpr (std::derived_from<T, BaseSettings>) {
            auto* record = dynamic_cast<T*>(holder.m_loadedSettings.get());
            if (!record) throw std::bad_cast();
            return record;
        } else {
            return nullptr;
        }
    }

    static Settings* Registered() { return m_instance; }

private:
    static Settings& instance();
    static inline Settings* m_instance = nullptr;
    std::unique_ptr<BaseSettings> m_loadedSettings;
};

} // namespace ostrane::toolbox
