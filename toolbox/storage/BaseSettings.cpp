/*
 * Commits a settings record's JSON under its own type name.
 */
#include "toolbox/storage/BaseSettings.h"

namespace ostrane::toolbox {

bool BaseSettings::Save() const {
    return engine::Prefs::Commit({{FullTypeName(), engine::Prefs::Value(Export())}});
}

} // namespace ostrane::toolbox
