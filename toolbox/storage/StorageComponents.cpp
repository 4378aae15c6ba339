/*
 * Ties registered names to C++ component types, and field names to member pointers, for the
 * engine's registry.
 */
#include "toolbox/storage/StorageComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "toolbox/storage/Compressor.h"
#include "toolbox/storage/DbConnectionManager.h"
#include "toolbox/storage/SecureSender.h"
#include "toolbox/storage/Settings.h"

namespace ostrane::toolbox {

void RegisterStorageComponents() {
    engine::ComponentRegistry::Type<Compressor>("Compressor");
    // The strings are separate from the C++ identifiers: renaming a member here does not rename
    // its registered field.
    engine::ComponentRegistry::Type<network::DbConnectionManager>("DbConnectionManager")
        .Field("connectionTimeout", &network::DbConnectionManager::connectionTimeout);
    engine::ComponentRegistry::Type<network::SecureSender>("SecureSender")
        .Field("sendOnAddRequest", &network::SecureSender::sendOnAddRequest)
        .Field("sendOnSceneLoad", &network::SecureSender::sendOnSceneLoad)
        .Field("continueSend", &network::SecureSender::continueSend)
        .Field("continueSendTime", &network::SecureSender::continueSendTime);
    // Registered without fields: the record comes from BaseSettings::Load on the first Get.
    engine::ComponentRegistry::Type<Settings>("Settings");
}

} // namespace ostrane::toolbox
