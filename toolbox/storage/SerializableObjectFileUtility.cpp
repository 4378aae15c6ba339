/*
 * Stores one text in one file, encrypted or in the clear as chosen at construction. Save encrypts
 * if asked and then replaces the file, and Load reads the bytes and reverses that. The object
 * forms in the header build on these two.
 */
#include "toolbox/storage/SerializableObjectFileUtility.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "engine/platform/AtomicFile.h"

namespace ostrane::toolbox {

// The encrypter is built even without encryption, so key derivation runs and the salt setting is
// needed in both modes.
SerializableObjectFileUtility::SerializableObjectFileUtility(std::filesystem::path path, bool useEncryption,
                                                             std::string_view password)
    : m_useEncryption(useEncryption), m_path(std::move(path)), encrypter(password) {}

void SerializableObjectFileUtility::Save(std::string_view content) const {
    std::string error;
    bool ok = false;
    if (m_useEncryption) {
        const auto cipher = encrypter.Encrypt(content);
        // The size is passed explicitly because ciphertext may contain zero bytes, which would end
        // a C string early.
        ok = engine::AtomicFile::Replace(
            m_path, std::string_view(reinterpret_cast<const char*>(cipher.data()), cipher.size()), &error);
    } else {
        ok = engine::AtomicFile::Replace(m_path, content, &error);
    }
    if (!ok) throw std::runtime_error("object file: " + error);
}

std::optional<std::string> SerializableObjectFileUtility::Load() const {
    std::error_code ec;
    if (!std::filesystem::exists(m_path, ec)) return std::nullopt;
    // Binary mode keeps the platform from translating line ends, which would corrupt ciphertext.
    std::ifstream in(m_path, std::ios::binary);
    if (!in) throw std::runtime_error("object file: cannot read " + m_path.string());
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("object file: cannot read " + m_path.string());
    if (!m_useEncryption) return bytes;
    return encrypter.Decrypt(Encrypter::Bytes(bytes.begin(), bytes.end()));
}

void SerializableObjectFileUtility::Delete() const {
    std::error_code ec;
    // The error_code form does not throw, so a missing file is no error and a failed removal goes
    // unreported.
    std::filesystem::remove(m_path, ec);
}

} // namespace ostrane::toolbox
