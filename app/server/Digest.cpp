#include "app/server/Digest.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <stdexcept>

Digest::Bytes Digest::Sha256(std::string_view text) {
    // Fetched once: EVP_sha256() would look the algorithm up again, under
    // the library's locks, on every call (several times per request).
    static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    Bytes out{};
    unsigned int size = 0;
    // It fails only when OpenSSL itself is broken (no SHA-256): a server
    // that cannot key its lines must not go on storing them.
    if (!sha256 || EVP_Digest(text.data(), text.size(), out.data(), &size, sha256, nullptr) != 1 || size != out.size())
        throw std::runtime_error("SHA-256 unavailable");
    return out;
}

bool Digest::SameSecret(std::string_view given, std::string_view expected) {
    const Bytes a = Sha256(given);
    const Bytes b = Sha256(expected);
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string Digest::VerifyForm(std::string_view line) {
    std::string form(line);
    for (char& c : form)
        if (c == ',') c = ';';
    return form;
}
