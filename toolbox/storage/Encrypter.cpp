/*
 * Turns a password into an AES key and vector and uses them to convert text to ciphertext and
 * back. The constructor runs the costly key derivation once and keeps the result; the member forms
 * of Encrypt and Decrypt then pass it to the static forms, which do the work for callers with
 * their own key as well. CalculateMD5 and SimpleEncryptDecrypt stand apart and use none of that
 * state.
 */
#include "toolbox/storage/Encrypter.h"

#include <stdexcept>

#include "engine/crypto/Crypto.h"
#include "toolbox/storage/TextCodec.h"

namespace ostrane::toolbox {

using engine::Crypto;

std::string Encrypter::pwd() { return ToolboxSettings::Password(); }

Encrypter::Encrypter(std::string_view password) {
    const auto saltSetting = ToolboxSettings::Salt();
    salt.assign(saltSetting.begin(), saltSetting.end());
    // One derivation yields 48 bytes: 0 to 31 become the key, 32 to 47 the vector. Changing the
    // salt, iteration count or either size changes this output, and files written before could no
    // longer be decrypted.
    auto derived = Crypto::Pbkdf2Sha1(password, salt, iterations, keySize + vectorSize);
    if (!derived || derived->size() != keySize + vectorSize)
        throw std::runtime_error("encrypter: key derivation failed");
    key.assign(derived->begin(), derived->begin() + keySize);
    vector.assign(derived->begin() + keySize, derived->end());
}

Encrypter::Bytes Encrypter::Encrypt(std::string_view plainInput) const { return Encrypt(plainInput, key, vector); }

std::string Encrypter::Decrypt(const Bytes& encryptedInput) const { return Decrypt(encryptedInput, key, vector); }

Encrypter::Bytes Encrypter::Encrypt(std::string_view plainInput, const Bytes& key, const Bytes& initializationVector) {
    if (key.size() != keySize || initializationVector.size() != vectorSize)
        throw std::invalid_argument("encrypter: the key must be 32 bytes and the vector 16");
    auto cipher = Crypto::AesEncrypt(plainInput, key, initializationVector);
    if (!cipher) throw CryptographicError("encrypter: encryption failed");
    return std::move(*cipher);
}

std::string Encrypter::Decrypt(const Bytes& encryptedInput, const Bytes& key, const Bytes& initializationVector) {
    if (key.size() != keySize || initializationVector.size() != vectorSize)
        throw std::invalid_argument("encrypter: the key must be 32 bytes and the vector 16");
    auto plain = Crypto::AesDecrypt(encryptedInput, key, initializationVector);
    if (!plain) throw CryptographicError("encrypter: padding is invalid and cannot be removed");
    return std::string(plain->begin(), plain->end());
}

std::string Encrypter::CalculateMD5(std::string_view input) {
    return Crypto::Md5Hex(TextCodec::ToAscii(input), true);
}

std::u16string Encrypter::SimpleEncryptDecrypt(std::u16string_view szPlainText, std::int32_t szEncryptionKey) {
    // Going through uint32_t keeps negative keys well defined: -1 gives the mask 0xFFFF. With key
    // 0x00010041 the mask is 0x0041, so 'a' (0x0061) becomes 0x0020, and a second pass turns it
    // back.
    const auto mask = static_cast<char16_t>(static_cast<std::uint32_t>(szEncryptionKey) & 0xFFFFu);
    std::u16string out(szPlainText);
    for (char16_t& unit : out) unit = static_cast<char16_t>(unit ^ mask);
    return out;
}

} // namespace ostrane::toolbox
