#pragma once
// ---------------------------------------------------------------------------
// Encrypter: the toolkit's text encryption and naming hash.
//
//   Encrypter e(Encrypter::pwd());                  // key and vector derived once
//   auto bytes = e.Encrypt("{\"a\": 1}");           // bare AES-256-CBC ciphertext
//   std::string text = e.Decrypt(bytes);            // throws CryptographicError
//   Encrypter::CalculateMD5("abc");                 // "900150983CD24FB0D6963F7D28E17F72"
//
// Key derivation: PBKDF2-HMAC-SHA1 (RFC 2898), 1000 iterations, over the
// UTF-8 bytes of the password and the 16-byte salt of the [toolbox] salt
// setting; the first 32 bytes of output are the AES-256 key, the next 16 the
// CBC vector. The same password always gives the same ciphertext for the
// same text (the vector is derived, not random). Plain text is UTF-8 without
// a byte-order mark; the ciphertext has no header and no stored vector.
//
// CalculateMD5: MD5 of the text's ASCII bytes, a character outside ASCII
// counting as '?', written as 32 uppercase hex digits.
//
// The generic password and the salt are deployment settings (see
// ToolboxSettings); when they are missing or malformed the constructor and
// pwd() throw ToolboxSettingsError naming the setting. Nothing here logs a
// password, key or text. Objects are immutable after construction and may
// be used from any thread.
// ---------------------------------------------------------------------------
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolbox/storage/CryptographicError.h"
#include "toolbox/storage/ToolboxSettings.h"

namespace ostrane::toolbox {

class Encrypter {
public:
    using Bytes = std::vector<std::uint8_t>;

    static constexpr int iterations = 1000;
    static constexpr std::size_t keySize = 32;
    static constexpr std::size_t vectorSize = 16;

    // The toolkit's generic password (the [toolbox] password setting).
    static std::string pwd();

    explicit Encrypter(std::string_view password);

    Bytes Encrypt(std::string_view plainInput) const;
    // Throws CryptographicError when the padding check fails (wrong
    // password, truncated or damaged input).
    std::string Decrypt(const Bytes& encryptedInput) const;

    // With a given 32-byte key and 16-byte vector; a key or vector of
    // another size throws std::invalid_argument.
    static Bytes Encrypt(std::string_view plainInput, const Bytes& key, const Bytes& initializationVector);
    static std::string Decrypt(const Bytes& encryptedInput, const Bytes& key, const Bytes& initializationVector);

    // MD5 of the ASCII bytes ('?' for anything else), 32 uppercase hex digits.
    static std::string CalculateMD5(std::string_view input);

    // Every UTF-16 code unit XORed with the low 16 bits of the key; applying
    // it twice with the same key restores the text.
    static std::u16string SimpleEncryptDecrypt(std::u16string_view szPlainText, std::int32_t szEncryptionKey);

    const Bytes& encryptionKey() const { return key; }
    const Bytes& initializationVector() const { return vector; }
    const Bytes& SALT() const { return salt; }

private:
    Bytes salt;
    Bytes key;
    Bytes vector;
};

} // namespace ostrane::toolbox
