#include "toolbox/storage/Encrypter.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "ToolboxTestSettings.h"
#include "engine/crypto/Crypto.h"
#include "toolbox/storage/TextCodec.h"

using ostrane::toolbox::CryptographicError;
using ostrane::toolbox::Encrypter;
using ostrane::toolbox::TextCodec;
using ostrane::toolbox::ToolboxSettingsError;

namespace {

Encrypter::Bytes FromHex(std::string_view hex) {
    Encrypter::Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

class EncrypterTest : public toolbox_test::ToolboxTest {};

} // namespace

// Key and vector as PBKDF2-HMAC-SHA1 with 1000 iterations gives them (values
// from an independent implementation, Python's hashlib.pbkdf2_hmac): the
// password's UTF-8 bytes, the salt setting's 16 bytes, 32 bytes of key then
// 16 of vector.
TEST_F(EncrypterTest, DerivesKeyThenVectorFromPasswordAndSalt) {
    const Encrypter e("pässwörd");
    EXPECT_EQ(e.SALT(), FromHex(toolbox_test::salt));
    EXPECT_EQ(e.encryptionKey(), FromHex("95fcd3ec93f9468c535f743176ec49e476dcde98dbfe06d119badd011f23f91a"));
    EXPECT_EQ(e.initializationVector(), FromHex("fe4352d1d2936edf2533df6c7429ef1c"));

    // The whole derivation is the standard one: the engine primitive, checked
    // against RFC 6070 in its own tests, gives the same 48 bytes.
    auto derived = engine::Crypto::Pbkdf2Sha1("pässwörd", FromHex(toolbox_test::salt), 1000, 48);
    ASSERT_TRUE(derived);
    Encrypter::Bytes joined = e.encryptionKey();
    joined.insert(joined.end(), e.initializationVector().begin(), e.initializationVector().end());
    EXPECT_EQ(joined, *derived);
}

TEST_F(EncrypterTest, CiphertextIsBareAesCbcOfTheUtf8Text) {
    const Encrypter e("pässwörd");
    // Computed independently (Python cryptography: AES-256-CBC, PKCS#7).
    const auto cipher = e.Encrypt("{\"città\": \"Roma\"}");
    EXPECT_EQ(cipher, FromHex("85a4b9960dd4f2886033530e88f3805f47a0302d1a9a91bd1e1227e639585c32"));
    EXPECT_EQ(e.Decrypt(cipher), "{\"città\": \"Roma\"}");

    // Two objects from the same password: same ciphertext (derived vector).
    EXPECT_EQ(Encrypter("pässwörd").Encrypt("same text"), e.Encrypt("same text"));
    EXPECT_NE(Encrypter("passwörd").Encrypt("same text"), e.Encrypt("same text"));
    for (std::size_t length : {0u, 1u, 15u, 16u, 17u, 100u}) {
        const std::string text(length, 'x');
        const auto c = e.Encrypt(text);
        EXPECT_EQ(c.size() % 16, 0u);
        EXPECT_GT(c.size(), text.size());
        EXPECT_EQ(e.Decrypt(c), text);
    }
}

// NIST SP 800-38A, F.2.5 (CBC-AES256.Encrypt): with PKCS#7 the four blocks
// come out as published, followed by one block of padding.
TEST_F(EncrypterTest, StaticFormMatchesNistCbcAes256) {
    const auto key = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const auto iv = FromHex("000102030405060708090a0b0c0d0e0f");
    const auto plainBytes = FromHex(
        "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
        "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    const std::string plain(plainBytes.begin(), plainBytes.end());
    const auto expected = FromHex(
        "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
        "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b");
    const auto cipher = Encrypter::Encrypt(plain, key, iv);
    ASSERT_EQ(cipher.size(), 80u);
    EXPECT_EQ(Encrypter::Bytes(cipher.begin(), cipher.begin() + 64), expected);
    EXPECT_EQ(Encrypter::Decrypt(cipher, key, iv), plain);

    EXPECT_THROW(Encrypter::Encrypt(plain, Encrypter::Bytes(16, 0), iv), std::invalid_argument);
    EXPECT_THROW(Encrypter::Decrypt(cipher, key, Encrypter::Bytes(8, 0)), std::invalid_argument);
}

TEST_F(EncrypterTest, WrongPasswordOrDamagedInputFailsThePaddingCheck) {
    const auto cipher = Encrypter("right").Encrypt("{\"value\": 12345}");
    // Whether a wrong key trips the padding check depends on the last byte;
    // over many wrong passwords almost all must throw and none may return
    // the original text.
    int thrown = 0;
    for (int i = 0; i < 20; ++i) {
        try {
            EXPECT_NE(Encrypter("wrong" + std::to_string(i)).Decrypt(cipher), "{\"value\": 12345}");
        } catch (const CryptographicError&) {
            ++thrown;
        }
    }
    EXPECT_GE(thrown, 15);
    const Encrypter right("right");
    EXPECT_THROW(right.Decrypt({}), CryptographicError);
    EXPECT_THROW(right.Decrypt(Encrypter::Bytes(cipher.begin(), cipher.end() - 1)), CryptographicError);
}

TEST_F(EncrypterTest, Md5OfAsciiBytesInUpperCaseHex) {
    struct Case {
        std::string_view text;
        std::string_view digest;
    };
    const Case cases[] = {
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},     // RFC 1321
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        // "caffè latte": the accented letter hashes as '?' (MD5 of "caff? latte").
        {"caff\xC3\xA8 latte", "6C5C7326C0A175F38A6CE17B6AB1E352"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(Encrypter::CalculateMD5(c.text), c.digest);
    }
    // One '?' per character, whatever its UTF-8 length, and per broken byte.
    EXPECT_EQ(Encrypter::CalculateMD5("caff\xE2\x82\xAC latte"), Encrypter::CalculateMD5("caff? latte"));
    EXPECT_EQ(Encrypter::CalculateMD5("caff\xF0\x9F\x98\x80 latte"), Encrypter::CalculateMD5("caff? latte"));
    EXPECT_EQ(TextCodec::ToAscii("a\xC3" "b\x80"), "a?b?");
}

TEST_F(EncrypterTest, SimpleXorOnUtf16CodeUnitsIsItsOwnInverse) {
    const std::u16string text = u"Città \U0001F600 ok";
    for (std::int32_t key : {0, 1, 0x1234, -1, 0x7FFF0041}) {
        const auto once = Encrypter::SimpleEncryptDecrypt(text, key);
        EXPECT_EQ(once.size(), text.size());
        if (key & 0xFFFF) {
            EXPECT_NE(once, text);
        }
        EXPECT_EQ(Encrypter::SimpleEncryptDecrypt(once, key), text);
    }
    // Only the low 16 bits of the key count.
    EXPECT_EQ(Encrypter::SimpleEncryptDecrypt(u"A", 0x10041), std::u16string(1, u'\0'));
    EXPECT_EQ(Encrypter::SimpleEncryptDecrypt(u"A", 0x7FFF0041), std::u16string(1, u'\0'));
    EXPECT_EQ(TextCodec::Utf16ToUtf8(TextCodec::Utf8ToUtf16("Città \xF0\x9F\x98\x80")), "Città \xF0\x9F\x98\x80");
}

TEST_F(EncrypterTest, GenericPasswordAndSaltComeFromSettingsOnly) {
    EXPECT_EQ(Encrypter::pwd(), toolbox_test::password);
    engine::Settings::Set("toolbox", "salt", "00112233");
    try {
        Encrypter e("x");
        FAIL() << "a short salt was accepted";
    } catch (const ToolboxSettingsError& error) {
        EXPECT_NE(std::string(error.what()).find("[toolbox] salt"), std::string::npos);
    }
}
