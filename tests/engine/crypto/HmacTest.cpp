// HMAC-SHA256 against the published test vectors (RFC 4231).
#include <gtest/gtest.h>

#include <string>

#include "engine/crypto/Crypto.h"

using engine::Crypto;

TEST(Hmac, Sha256MatchesTheRfc4231Vectors) {
    struct Case {
        std::string key, data, hex;
    };
    // SHA-256 works on blocks of 64 bytes. Keys of 20 and 4 bytes are padded to that size, while
    // the 131-byte key is longer and is hashed first.
    const Case cases[] = {
        {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Crypto::ToHex(Crypto::HmacSha256(Crypto::View(c.key), Crypto::View(c.data))), c.hex) << c.data;
    // The temporary strings live until the end of the statement, so the views stay valid during
    // the call. Empty input still gives a full 32-byte code.
    EXPECT_EQ(Crypto::HmacSha256(Crypto::View(std::string()), Crypto::View(std::string())).size(), 32u);
}
