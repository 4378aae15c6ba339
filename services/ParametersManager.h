#pragma once
// ---------------------------------------------------------------------------
// ParametersManager<T>: base of a component that holds a tunable record in
// force and keeps it across runs: when created it loads the cached copy
// (masked, under `key`) over the record set in the scene and applies it;
// every SetParameters puts a record in force and caches it at once.
// ---------------------------------------------------------------------------
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "services/LocalSave.h"

namespace ostrane::stagio {

template <class T> class ParametersManager : public engine::Component {
public:
    T loadedParameters{};   // the record in force; the scene's value is the fallback

    LocalSave<T>& savedParameters() {
        if (!m_savedParameters) m_savedParameters = std::make_unique<LocalSave<T>>(key(), true, loadedParameters);
        return *m_savedParameters;
    }

    virtual void SetParameters(const T& parameters) {
        loadedParameters = parameters;
        savedParameters().values(parameters);
        savedParameters().Save();
    }
    void SetLoadedParameters() { SetParameters(loadedParameters); }
    std::string GetJson() const {
        const nlohmann::ordered_json j = loadedParameters;
        return j.dump(4);
    }

    void Awake() override {
        LoadCachedValues();
        SetParameters(loadedParameters);
    }

protected:
    virtual std::string key() const = 0;
    virtual T emptyInstance() const = 0;

private:
    void LoadCachedValues() { loadedParameters = savedParameters().values(); }
    std::unique_ptr<LocalSave<T>> m_savedParameters;
};

} // namespace ostrane::stagio
