/*
 * Checks the Crypto functions against published vectors and then against their edge cases.
 * Expected values are written as hex and either decoded with FromHex or compared with hex output,
 * so a wrong result shows up as readable text. Functions that can refuse their input return an
 * optional, and the tests assert that it has a value before they dereference it. Round trips cover
 * what fixed vectors do not, such as lengths around a block edge and every byte value.
 */
#include "engine/crypto/Crypto.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using engine::Crypto;

namespace {

// Reads two digits at a time, so "610062" gives the bytes 61 00 62. An odd last digit is ignored,
// and std::stoi throws if a pair does not start with a hex digit. Writing the test as i + 1 < size
// avoids size() - 1, which would wrap around for an empty view.
Crypto::Bytes FromHex(std::string_view hex) {
    Crypto::Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

Crypto::Bytes FromText(std::string_view text) { return {text.begin(), text.end()}; }

} // namespace

// RFC 1321, appendix A.5.
TEST(CryptoMd5, MatchesTheReferenceSuite) {
    struct Case {
        std::string_view text;
        std::string_view digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        // Text, bytes and the raw digest are checked on the same input, so the overloads cannot
        // drift apart.
        EXPECT_EQ(Crypto::Md5Hex(c.text), c.digest);
        EXPECT_EQ(Crypto::Md5Hex(FromText(c.text)), c.digest);
        EXPECT_EQ(Crypto::Md5(c.text), FromHex(c.digest));
    }
}

TEST(CryptoMd5, UpperCaseAndEmbeddedZeroBytes) {
    EXPECT_EQ(Crypto::Md5Hex("abc", true), "900150983CD24FB0D6963F7D28E17F72");
    // The whole view is hashed, not just up to the first zero byte.
    const std::string withZero("a\0b", 3);
    // The explicit length of 3 keeps the zero byte and the b; built from the literal alone, the
    // string would end after the a.
    EXPECT_NE(Crypto::Md5Hex(withZero), Crypto::Md5Hex("a"));
    EXPECT_EQ(Crypto::Md5Hex(withZero), Crypto::Md5Hex(FromHex("610062")));
}

// RFC 6070 (the 16777216-iteration case is left out for its running time).
TEST(CryptoPbkdf2, MatchesRfc6070) {
    // Password and salt are std::string because one case has zero bytes inside them and needs
    // explicit lengths of 9 and 5.
    struct Case {
        std::string password;
        std::string salt;
        int iterations;
        std::string_view key;
    };
    const Case cases[] = {
        {"password", "salt", 1, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", 2, "ea600e44311f192490414fa62d3027f05da0c066"},
        {"password", "salt", 4096, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, "56fa6aa75548099dcc37d7f03425e0c3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iterations);
        // Two hex digits stand for one byte, so the length follows from the expected key. The
        // 50-digit case asks for 25 bytes, more than the 20 of one SHA-1 output, and so needs a
        // second block; the 32-digit case asks for 16 and cuts the first block short.
        const auto key = Crypto::Pbkdf2Sha1(c.password, Crypto::View(c.salt), c.iterations, c.key.size() / 2);
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(Crypto::ToHex(*key), c.key);
    }
}

TEST(CryptoPbkdf2, RefusesMeaninglessArgumentsAndAcceptsEmptyInputs) {
    const auto salt = FromText("salt");
    // At least one iteration and one output byte are required; zero and negative counts give an
    // empty optional.
    EXPECT_FALSE(Crypto::Pbkdf2Sha1("password", salt, 0, 32).has_value());
    EXPECT_FALSE(Crypto::Pbkdf2Sha1("password", salt, -5, 32).has_value());
    EXPECT_FALSE(Crypto::Pbkdf2Sha1("password", salt, 1, 0).has_value());

    // 48 bytes take three SHA-1 blocks, 60 bytes in all, with the last one cut.
    const auto emptyPassword = Crypto::Pbkdf2Sha1("", salt, 10, 48);
    ASSERT_TRUE(emptyPassword.has_value());
    EXPECT_EQ(emptyPassword->size(), 48u);
    const auto emptySalt = Crypto::Pbkdf2Sha1("password", {}, 10, 48);
    ASSERT_TRUE(emptySalt.has_value());
    EXPECT_NE(*emptyPassword, *emptySalt);
}

// NIST SP 800-38A, F.2.5 (CBC-AES256.Encrypt). PKCS#7 adds one whole block
// to a plaintext that fills its blocks, so the vector is the first 64 bytes.
TEST(CryptoAes, MatchesNistCbcVectorAndRoundTrips) {
    const auto key = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const auto iv = FromHex("000102030405060708090a0b0c0d0e0f");
    const auto plain = FromHex(
        "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
        "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    const auto expected = FromHex(
        "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
        "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b");

    const auto cipher = Crypto::AesEncrypt(plain, key, iv);
    ASSERT_TRUE(cipher.has_value());
    // 64 bytes of text fill four blocks exactly, so padding adds a fifth: 64 + 16 = 80.
    ASSERT_EQ(cipher->size(), 80u);
    // The fifth block holds only encrypted padding, which the published vector does not include.
    EXPECT_EQ(Crypto::Bytes(cipher->begin(), cipher->begin() + 64), expected);

    const auto back = Crypto::AesDecrypt(*cipher, key, iv);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, plain);
}

TEST(CryptoAes, PaddingCoversEveryLengthAroundABlock) {
    // Sizes and round trips do not depend on the key, so random ones will do here.
    const auto key = Crypto::RandomBytes(Crypto::aesKeySize);
    const auto iv = Crypto::RandomBytes(Crypto::aesBlockSize);
    for (std::size_t length : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u}) {
        SCOPED_TRACE(length);
        const std::string text(length, 'x');
        const auto cipher = Crypto::AesEncrypt(text, key, iv);
        ASSERT_TRUE(cipher.has_value());
        // Padding adds 1 to 16 bytes and never none: 0 and 15 give 16, 16 and 31 give 32, and 33
        // gives 48.
        EXPECT_EQ(cipher->size(), (length / 16 + 1) * 16);
        const auto back = Crypto::AesDecrypt(*cipher, key, iv);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(std::string(back->begin(), back->end()), text);
    }
}

TEST(CryptoAes, SameKeyAndVectorGiveSameCipher) {
    const auto key = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const auto iv = FromHex("000102030405060708090a0b0c0d0e0f");
    // The caller supplies the vector, so encryption adds no randomness of its own.
    EXPECT_EQ(Crypto::AesEncrypt("hello", key, iv), Crypto::AesEncrypt("hello", key, iv));
}

TEST(CryptoAes, BadInputIsRefusedNotCrashed) {
    const auto key = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const auto iv = FromHex("000102030405060708090a0b0c0d0e0f");
    const auto cipher = Crypto::AesEncrypt("a secret of some length", key, iv);
    ASSERT_TRUE(cipher.has_value());

    auto wrongKey = key;
    wrongKey[0] ^= 0x01;
    const Crypto::Bytes truncated(cipher->begin(), cipher->end() - 1);
    // The 23 characters encrypt to 32 bytes. Cutting one byte leaves 31, which is not a whole
    // number of blocks. Cutting 16 leaves a valid size, but its last decrypted byte is the e of
    // "some", 0x65, which is no valid padding length.
    const Crypto::Bytes lastBlockCut(cipher->begin(), cipher->end() - 16);
    const Crypto::Bytes shortKey(key.begin(), key.end() - 1);
    const Crypto::Bytes shortIv(iv.begin(), iv.end() - 1);

    // A wrong key shows only through the padding, and noise passes that check about once in 256
    // times. Key, vector and text are fixed, so the outcome is the same on every run.
    EXPECT_FALSE(Crypto::AesDecrypt(*cipher, wrongKey, iv).has_value());
    EXPECT_FALSE(Crypto::AesDecrypt(truncated, key, iv).has_value());
    EXPECT_FALSE(Crypto::AesDecrypt(lastBlockCut, key, iv).has_value());
    // Even empty text encrypts to one full block, so empty input cannot be a valid cipher.
    EXPECT_FALSE(Crypto::AesDecrypt({}, key, iv).has_value());
    EXPECT_FALSE(Crypto::AesDecrypt(*cipher, shortKey, iv).has_value());
    EXPECT_FALSE(Crypto::AesDecrypt(*cipher, key, shortIv).has_value());
    EXPECT_FALSE(Crypto::AesEncrypt("text", shortKey, iv).has_value());
    EXPECT_FALSE(Crypto::AesEncrypt("text", key, shortIv).has_value());
}

// RFC 4648, section 10.
TEST(CryptoBase64, MatchesRfc4648Vectors) {
    struct Case {
        std::string_view text;
        std::string_view encoded;
    };
    // The lengths run through each remainder of three: one byte left over gives "==", two give
    // "=", and none gives no padding.
    const Case cases[] = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(Crypto::Base64Encode(c.text), c.encoded);
        const auto decoded = Crypto::Base64Decode(c.encoded);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, FromText(c.text));
    }
}

TEST(CryptoBase64, EveryByteValueRoundTrips) {
    Crypto::Bytes all;
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and never reach 256.
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(i));
    const std::string encoded = Crypto::Base64Encode(all);
    // These two characters set the standard alphabet apart from the URL one, which uses - and _
    // instead.
    EXPECT_NE(encoded.find('+'), std::string::npos);
    EXPECT_NE(encoded.find('/'), std::string::npos);
    EXPECT_EQ(Crypto::Base64Decode(encoded), all);
}

TEST(CryptoBase64, DecodeRejectsMalformedText) {
    // The list covers wrong lengths, misplaced padding and characters outside the alphabet, white
    // space included. "Zh==" and "Zm9=" are subtler: their unused low bits are not zero. A lenient
    // decoder would read "Zh==" as f, the same as "Zg==", so two texts would stand for one value.
    for (std::string_view bad : {"Z", "Zg", "Zg=", "Zm9", "Z===", "====", "Zg==Zg==", "Zm9v!A==", "Zm 9v",
                                 "Zm9v\n", "Zg=A", "Zh==", "Zm9=", "Zm-v", "Zm_v"}) {
        SCOPED_TRACE(std::string(bad));
        EXPECT_FALSE(Crypto::Base64Decode(bad).has_value());
    }
}

TEST(CryptoRandom, GivesRequestedSizeAndVaries) {
    EXPECT_TRUE(Crypto::RandomBytes(0).empty());
    const auto a = Crypto::RandomBytes(32);
    const auto b = Crypto::RandomBytes(32);
    EXPECT_EQ(a.size(), 32u);
    EXPECT_NE(a, b);   // equal only with probability 2^-256
}

TEST(CryptoHex, LowerAndUpperCase) {
    // 0x00 and 0x0f show that each byte keeps its leading zero and gives two digits.
    const Crypto::Bytes bytes = {0x00, 0x0f, 0xa5, 0xff};
    EXPECT_EQ(Crypto::ToHex(bytes), "000fa5ff");
    EXPECT_EQ(Crypto::ToHex(bytes, true), "000FA5FF");
    EXPECT_EQ(Crypto::ToHex({}), "");
}
