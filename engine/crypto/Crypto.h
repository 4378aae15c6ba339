#pragma once
// ---------------------------------------------------------------------------
// Crypto: the few primitives the toolkit and the research log stand on.
//
//   MD5          digest of bytes, as 16 bytes or 32 hexadecimal digits
//   AES-256-CBC  with PKCS#7 padding; the caller supplies key and vector,
//                the result is the bare ciphertext (no header, no vector)
//   PBKDF2       with HMAC-SHA1 (RFC 2898)
//   Base64       the standard alphabet with padding (RFC 4648); decoding
//                accepts only the canonical form
//   random bytes from the system's cryptographic generator
//
// Operations that can meet bad input return nullopt instead of throwing; none
// of them logs its input. Everything here is free of shared state and may be
// called from any thread.
// ---------------------------------------------------------------------------
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Crypto {
public:
    using Bytes = std::vector<std::uint8_t>;
    using ByteView = std::span<const std::uint8_t>;

    static constexpr std::size_t aesKeySize = 32;     // bytes, AES-256
    static constexpr std::size_t aesBlockSize = 16;   // bytes, also the vector size

    // --- Hashing -----------------------------------------------------------
    static Bytes Md5(ByteView data);
    static Bytes Md5(std::string_view text);           // the text's bytes as they are
    static std::string Md5Hex(ByteView data, bool upperCase = false);
    static std::string Md5Hex(std::string_view text, bool upperCase = false);
    // HMAC-SHA256 (RFC 2104) of data under key: 32 bytes.
    static Bytes HmacSha256(ByteView key, ByteView data);

    // --- AES-256-CBC with PKCS#7 -------------------------------------------
    // nullopt when the key is not 32 bytes or the vector not 16.
    static std::optional<Bytes> AesEncrypt(ByteView plain, ByteView key, ByteView iv);
    static std::optional<Bytes> AesEncrypt(std::string_view plain, ByteView key, ByteView iv);
    // nullopt also for a wrong key or vector that the padding check catches,
    // and for empty or truncated input.
    static std::optional<Bytes> AesDecrypt(ByteView cipher, ByteView key, ByteView iv);

    // --- Key derivation ----------------------------------------------------
    // PBKDF2-HMAC-SHA1; nullopt when iterations < 1 or length is 0.
    static std::optional<Bytes> Pbkdf2Sha1(std::string_view password, ByteView salt, int iterations,
                                           std::size_t length);

    // --- Encodings ---------------------------------------------------------
    static std::string Base64Encode(ByteView data);
    static std::string Base64Encode(std::string_view text);
    // nullopt for anything but the canonical padded encoding (no whitespace,
    // no stray characters, unused bits zero).
    static std::optional<Bytes> Base64Decode(std::string_view text);
    static std::string ToHex(ByteView data, bool upperCase = false);

    // --- Randomness --------------------------------------------------------
    static Bytes RandomBytes(std::size_t count);

    // Text and bytes without copying through the caller.
    static ByteView View(std::string_view text) {
        return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
    }
};

} // namespace engine
