#pragma once
// CryptographicError: a decryption that failed (wrong key or vector,
// truncated or damaged ciphertext: the padding check caught it).
#include <stdexcept>

namespace ostrane::toolbox {

class CryptographicError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace ostrane::toolbox
