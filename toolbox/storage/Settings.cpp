/*
 * Keeps one registered holder for the settings record and saves that record when the holder is
 * destroyed. Get reaches it through instance(), which adopts or creates a holder if Awake has not
 * yet registered one.
 */
#include "toolbox/storage/Settings.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"

namespace ostrane::toolbox {

void Settings::Awake() {
    if (m_instance && m_instance != this) {
        engine::Destroy(node);
        return;
    }
    m_instance = this;
    if (node) {
        node->SetParent(nullptr);
        node->DontDestroyOnLoad();
    }
}

void Settings::OnDestroy() {
    // A duplicate turned away by Awake stops here, leaving the real holder registered.
    if (m_instance != this) return;
    if (m_loadedSettings && !m_loadedSettings->Save())
        engine::Log::Error("settings record: cannot save " + m_loadedSettings->FullTypeName());
    m_instance = nullptr;
}

Settings& Settings::instance() {
    if (m_instance) return *m_instance;
    for (engine::Component* c : engine::Component::All()) {
        if (auto* holder = dynamic_cast<Settings*>(c); holder && !holder->destroyed) {
            m_instance = holder;
            return *holder;
        }
    }
    engine::Node* root = engine::SceneManager::Active().CreateRoot("[Settings]");
    root->AddComponent<Settings>();
    // The new component's Awake sets m_instance, so it must run before AddComponent returns.
    return *m_instance;
}

} // namespace ostrane::toolbox
