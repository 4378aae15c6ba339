#pragma once
// Test values for the [toolbox] settings, loaded fresh for every test case
// (engine::Settings is process-wide state).
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Settings.h"

namespace toolbox_test {

// Salt 00 01 .. 0f; a 44-character password; an 84-character alphabet
// (letters, digits, the space and punctuation).
inline constexpr const char* password = "Test-password-of-44-printable-ASCII-chars!!1";
inline constexpr const char* salt = "000102030405060708090a0b0c0d0e0f";
inline constexpr const char* alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 !#$%&()*+,-./:;<=>?@_";

inline void LoadToolboxSettings() {
    for (const char* key : {"PASSWORD", "SALT", "MASK_ALPHABET"})
        unsetenv((std::string("ALTUVO_TOOLBOX_") + key).c_str());
    engine::Settings::Clear();
    engine::Settings::Set("toolbox", "password", password);
    engine::Settings::Set("toolbox", "salt", salt);
    engine::Settings::Set("toolbox", "mask_alphabet", alphabet);
}

class ToolboxTest : public ::testing::Test {
protected:
    void SetUp() override { LoadToolboxSettings(); }
    void TearDown() override { engine::Settings::Clear(); }
};

} // namespace toolbox_test
