/*
 * Derives the device identifier from the platform's machine identifier: both public hash calls go
 * through Hash, one keeping its result and the other repeating the work.
 */
#include "profile/SystemUtility.h"

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/crypto/Crypto.h"
#include "engine/platform/Platform.h"

namespace ostrane {

std::string SystemUtility::Hash(const std::string& systemIds) {
    // Read on every hash, so a changed key reaches engineDeviceUniqueIdentifier at once but the
    // kept value only after Reset.
    const std::string key = engine::Settings::Get("device", "id_key");
    if (key.empty()) engine::Log::Warning("device identifier: [device] id_key is not set; hashing without the app's key");
    auto digest = engine::Crypto::HmacSha256(engine::Crypto::View(key), engine::Crypto::View(systemIds));
    digest.resize(16);
    return engine::Crypto::ToHex(digest, true);
}

const std::string& SystemUtility::deviceUniqueIdentifier() {
    // Hash never returns an empty string, so empty means not computed yet.
    if (m_deviceUniqueIdentifier.empty()) {
        m_systemIds = engine::Platform::MachineId();
        m_deviceUniqueIdentifier = Hash(m_systemIds);
    }
    return m_deviceUniqueIdentifier;
}

std::string SystemUtility::engineDeviceUniqueIdentifier() { return Hash(engine::Platform::MachineId()); }

std::string SystemUtility::GetSystemIds() { return engine::Platform::MachineId(); }

void SystemUtility::Reset() {
    m_systemIds.clear();
    m_deviceUniqueIdentifier.clear();
}

} // namespace ostrane
