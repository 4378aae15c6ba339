/*
 * Wraps OpenSSL's digest, HMAC, cipher, key derivation and random functions behind calls that take
 * byte views and return owned vectors, and does Base64 and hexadecimal by hand. Text overloads go
 * through View, so text is processed as its raw bytes. Both AES directions share RunAes, which
 * checks sizes before OpenSSL sees a pointer. Digest and cipher buffers start at the largest size
 * needed and are then cut to the length OpenSSL reports. A failed digest comes back empty, while
 * the ciphers, PBKDF2 and Base64 decoding report failure as nullopt.
 */
#include "engine/crypto/Crypto.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <climits>
#include <memory>
#include <random>

#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverse of base64Alphabet: 'A' gives 0, 'a' 26, '0' 52. '=' gives -1 like a stray character,
// which is how Base64Decode rejects padding in the wrong place.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Lets RunAes return early at any step after creating the context without leaking it.
struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// OpenSSL counts lengths in int; anything larger is refused rather than cut.
bool FitsInt(std::size_t size) { return size <= static_cast<std::size_t>(INT_MAX - 64); }

std::optional<Crypto::Bytes> RunAes(bool encrypt, Crypto::ByteView input, Crypto::ByteView key,
                                    Crypto::ByteView iv) {
    // OpenSSL receives key and vector as bare pointers and reads 32 and 16 bytes from them, so a
    // shorter view must be turned away here.
    if (key.size() != Crypto::aesKeySize || iv.size() != Crypto::aesBlockSize) return std::nullopt;
    if (!FitsInt(input.size())) return std::nullopt;
    // Padding adds at least one byte, so even an empty plaintext encrypts to a full 16-byte block.
    // Ciphertext is therefore never empty and always a multiple of 16.
    if (!encrypt && (input.empty() || input.size() % Crypto::aesBlockSize != 0)) return std::nullopt;

    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context) return std::nullopt;
    if (EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1)
        return std::nullopt;

    // Padding adds 1 to 16 bytes: 5 bytes become 16 and 16 become 32, so one extra block is enough
    // for both calls below.
    Crypto::Bytes output(input.size() + Crypto::aesBlockSize);
    int written = 0;
    if (EVP_CipherUpdate(context.get(), output.data(), &written, input.data(), static_cast<int>(input.size())) != 1)
        return std::nullopt;
    int finalWritten = 0;
    // Must follow the update and write directly behind its bytes. When encrypting it emits the
    // padded last block; when decrypting it checks and removes the padding, and fails if that is
    // malformed.
    if (EVP_CipherFinal_ex(context.get(), output.data() + written, &finalWritten) != 1) return std::nullopt;
    output.resize(static_cast<std::size_t>(written) + static_cast<std::size_t>(finalWritten));
    return output;
}

} // namespace

// --- Hashing ---------------------------------------------------------------

Crypto::Bytes Crypto::Md5(ByteView data) {
    // EVP_MAX_MD_SIZE fits the largest OpenSSL digest; the resize below cuts it to MD5's 16 bytes.
    Bytes digest(EVP_MAX_MD_SIZE);
    unsigned int size = 0;
    if (EVP_Digest(data.data(), data.size(), digest.data(), &size, EVP_md5(), nullptr) != 1) {
        // Only an OpenSSL build without MD5 gets here; an empty result cannot
        // be mistaken for a digest.
        Log::Error("crypto: MD5 is not available in this OpenSSL build");
        return {};
    }
    digest.resize(size);
    return digest;
}

Crypto::Bytes Crypto::Md5(std::string_view text) { return Md5(View(text)); }

std::string Crypto::Md5Hex(ByteView data, bool upperCase) { return ToHex(Md5(data), upperCase); }

std::string Crypto::Md5Hex(std::string_view text, bool upperCase) { return ToHex(Md5(View(text)), upperCase); }

Crypto::Bytes Crypto::HmacSha256(ByteView key, ByteView data) {
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    // An empty view may hold a null pointer, and HMAC gives a null key a special meaning. The
    // address of this byte is passed instead, with length 0, so it is not read.
    static const std::uint8_t none = 0;
    if (!HMAC(EVP_sha256(), key.empty() ? &none : key.data(), static_cast<int>(key.size()),
              data.empty() ? &none : data.data(), data.size(), out.data(), &length))
        return {};
    out.resize(length);
    return out;
}

// --- AES -------------------------------------------------------------------

std::optional<Crypto::Bytes> Crypto::AesEncrypt(ByteView plain, ByteView key, ByteView iv) {
    return RunAes(true, plain, key, iv);
}

std::optional<Crypto::Bytes> Crypto::AesEncrypt(std::string_view plain, ByteView key, ByteView iv) {
    return RunAes(true, View(plain), key, iv);
}

std::optional<Crypto::Bytes> Crypto::AesDecrypt(ByteView cipher, ByteView key, ByteView iv) {
    return RunAes(false, cipher, key, iv);
}

// --- Key derivation ---------------------------------------------------------

std::optional<Crypto::Bytes> Crypto::Pbkdf2Sha1(std::string_view password, ByteView salt, int iterations,
                                                std::size_t length) {
    if (iterations < 1 || length == 0) return std::nullopt;
    // These sizes are narrowed to int in the call below, so they are checked first.
    if (!FitsInt(password.size()) || !FitsInt(salt.size()) || !FitsInt(length)) return std::nullopt;
    Bytes key(length);
    // OpenSSL wants a non-null pointer even for an empty password or salt.
    static const char emptyText = 0;
    static const unsigned char emptySalt = 0;
    const char* passwordData = password.empty() ? &emptyText : password.data();
    const unsigned char* saltData = salt.empty() ? &emptySalt : salt.data();
    if (PKCS5_PBKDF2_HMAC(passwordData, static_cast<int>(password.size()), saltData, static_cast<int>(salt.size()),
                          iterations, EVP_sha1(), static_cast<int>(length), key.data()) != 1)
        return std::nullopt;
    return key;
}

// --- Encodings ---------------------------------------------------------------

std::string Crypto::Base64Encode(ByteView data) {
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        // Three bytes form one 24-bit number that is cut into four 6-bit digits: "Man" is
        // 0x4D616E, giving 19, 22, 5 and 46, or "TWFu".
        const std::uint32_t n = (std::uint32_t{data[i]} << 16) | (std::uint32_t{data[i + 1]} << 8) | data[i + 2];
        out += base64Alphabet[(n >> 18) & 63];
        out += base64Alphabet[(n >> 12) & 63];
        out += base64Alphabet[(n >> 6) & 63];
        out += base64Alphabet[n & 63];
    }
    // One or two bytes are left over. Missing low bits are zero and '=' fills the group to four
    // characters: "f" becomes "Zg==" and "fo" becomes "Zm8=".
    const std::size_t rest = data.size() - i;
    if (rest == 1) {
        const std::uint32_t n = std::uint32_t{data[i]} << 16;
        out += base64Alphabet[(n >> 18) & 63];
        out += base64Alphabet[(n >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const std::uint32_t n = (std::uint32_t{data[i]} << 16) | (std::uint32_t{data[i + 1]} << 8);
        out += base64Alphabet[(n >> 18) & 63];
        out += base64Alphabet[(n >> 12) & 63];
        out += base64Alphabet[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string Crypto::Base64Encode(std::string_view text) { return Base64Encode(View(text)); }

std::optional<Crypto::Bytes> Crypto::Base64Decode(std::string_view text) {
    // Empty text passes this test and decodes to an empty vector, not to nullopt.
    if (text.size() % 4 != 0) return std::nullopt;
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int padding = 0;
        if (last) {
            // Only the last group may be padded. A lone '=' in third place, as in "Zg=A", leaves
            // padding at 0 and is then refused by Base64Value.
            if (text[i + 3] == '=') padding = text[i + 2] == '=' ? 2 : 1;
        }
        int values[4] = {0, 0, 0, 0};
        for (int k = 0; k < 4 - padding; ++k) {
            values[k] = Base64Value(text[i + static_cast<std::size_t>(k)]);
            if (values[k] < 0) return std::nullopt;
        }
        const std::uint32_t n = (static_cast<std::uint32_t>(values[0]) << 18) |
                                (static_cast<std::uint32_t>(values[1]) << 12) |
                                (static_cast<std::uint32_t>(values[2]) << 6) | static_cast<std::uint32_t>(values[3]);
        // With two padding characters only the top byte is data. "Zg==" gives n = 0x660000, the
        // byte 'f'; "Zh==" gives 0x661000, whose leftover bits are not zero, so it is refused and
        // each byte string keeps a single encoding.
        out.push_back(static_cast<std::uint8_t>(n >> 16));
        if (padding == 2) {
            if ((n & 0xFFFF) != 0) return std::nullopt;   // bits the padding says are unused
            continue;
        }
        out.push_back(static_cast<std::uint8_t>(n >> 8));
        if (padding == 1) {
            if ((n & 0xFF) != 0) return std::nullopt;
            continue;
        }
        out.push_back(static_cast<std::uint8_t>(n));
    }
    return out;
}

std::string Crypto::ToHex(ByteView data, bool upperCase) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(data.size() * 2);
    for (std::uint8_t b : data) {
        // High half first, so 0xAF becomes "af" and a byte below 16 keeps its leading zero.
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// --- Randomness --------------------------------------------------------------

Crypto::Bytes Crypto::RandomBytes(std::size_t count) {
    Bytes out(count);
    if (count == 0) return out;
    // RAND_bytes counts in int, so a count that does not fit also goes to the fallback below.
    if (FitsInt(count) && RAND_bytes(out.data(), static_cast<int>(count)) == 1) return out;
    // The system generator is what RAND_bytes seeds from, so this fallback is
    // no weaker in practice; it only keeps the call from failing.
    Log::Warning("crypto: OpenSSL random generator failed, using std::random_device");
    std::random_device device;
    for (auto& b : out) b = static_cast<std::uint8_t>(device() & 0xFF);
    return out;
}

} // namespace engine
