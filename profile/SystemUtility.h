#pragma once
// ---------------------------------------------------------------------------
// SystemUtility: a stable identifier of this device that says nothing about
// the machine it came from. The system's machine identifier is hashed with
// HMAC-SHA256 under the app's own key (settings [device] id_key), and the
// first 16 bytes are written as 32 uppercase hexadecimal digits, so the raw
// identifier never leaves the process and another app cannot derive the
// same value. The research log's user id is the random installation id, not
// this. Main thread only.
// ---------------------------------------------------------------------------
#include <string>

namespace ostrane {

class SystemUtility {
public:
    SystemUtility() = delete;

    // Hashed once per run, then kept.
    static const std::string& deviceUniqueIdentifier();
    // The same hash, computed afresh on every call.
    static std::string engineDeviceUniqueIdentifier();
    // The machine identifier, unhashed: for this process only.
    static std::string GetSystemIds();

    // Forgets the kept values (tests; a new data folder).
    static void Reset();

private:
    static std::string Hash(const std::string& systemIds);
    static inline std::string m_systemIds;                // the machine identifier, read on first use
    static inline std::string m_deviceUniqueIdentifier;   // the kept hash
};

} // namespace ostrane
