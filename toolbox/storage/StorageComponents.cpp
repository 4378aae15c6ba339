#include "toolbox/storage/StorageComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "toolbox/storage/Compressor.h"

namespace ostrane::toolbox {

void RegisterStorageComponents() {
    engine::ComponentRegistry::Type<Compressor>("Compressor");
}

} // namespace ostrane::toolbox
