#include "toolbox/storage/Bond.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <string>

#include "ToolboxTestSettings.h"
#include "toolbox/storage/Encrypter.h"

using ostrane::toolbox::Encrypter;
using ostrane::toolbox::ToolboxSettingsError;
using ostrane::toolbox::network::Bond;

namespace {
class BondTest : public toolbox_test::ToolboxTest {};
} // namespace

TEST_F(BondTest, SwitchMovesEachAlphabetCharacterHalfwayRound) {
    const std::string a = toolbox_test::alphabet;
    ASSERT_EQ(a.size(), 84u);
    for (std::size_t p = 0; p < a.size(); ++p)
        EXPECT_EQ(Bond::Switch(std::string(1, a[p])), std::string(1, a[(p + 42) % 84])) << "position " << p;
    // Worked by hand from the test alphabet.
    EXPECT_EQ(Bond::Switch("Hi, Bob! 42"), "x:eUr@)VUOM");
}

TEST_F(BondTest, SwitchTwiceIsIdentityAndKeepsLength) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 200; ++round) {
        std::string t(static_cast<std::size_t>(round), ' ');
        for (char& c : t) c = static_cast<char>(byte(random));
        const std::string once = Bond::Switch(t);
        EXPECT_EQ(once.size(), t.size());
        EXPECT_EQ(Bond::Switch(once), t);
    }
    const std::string text = "user: mario.rossi@example.org\npass: Città-2024 \"x\"";
    EXPECT_NE(Bond::Switch(text), text);
    EXPECT_EQ(Bond::Switch(Bond::Switch(text)), text);
}

TEST_F(BondTest, CharactersOutsideTheAlphabetStayAndNullIsEmpty) {
    // Newline, tab, quote, backslash, brackets and non-ASCII letters are not
    // in the test alphabet.
    const std::string outside = "\n\t\"\\[]{}|~`'\xC3\xA8\xE2\x82\xAC";
    EXPECT_EQ(Bond::Switch(outside), outside);
    EXPECT_EQ(Bond::Switch(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(Bond::Switch(""), "");
    // The UTF-8 letter keeps its bytes while its neighbours are masked.
    EXPECT_EQ(Bond::Switch("H\xC3\xA8H"), "x\xC3\xA8x");
}

TEST_F(BondTest, BlendIsTheUppercaseAsciiMd5) {
    EXPECT_EQ(Bond::Blend("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(Bond::Blend("caff\xC3\xA8 latte"), Encrypter::CalculateMD5("caff? latte"));
}

TEST_F(BondTest, TheAlphabetIsASettingAndABadOneIsRefusedByName) {
    // A different alphabet masks differently: nothing is built in.
    // (A rotation of the alphabet would give the same mapping; a swap does not.)
    std::string swapped = toolbox_test::alphabet;
    std::swap(swapped[7], swapped[8]);   // 'H' and 'I'
    const std::string before = Bond::Switch("Hello");
    engine::Settings::Set("toolbox", "mask_alphabet", swapped);
    EXPECT_NE(Bond::Switch("Hello"), before);

    std::string repeated = toolbox_test::alphabet;
    repeated[1] = repeated[0];
    for (const std::string& bad : {std::string("ABC"), repeated, std::string(toolbox_test::alphabet).substr(0, 83) + "\x7F"}) {
        engine::Settings::Set("toolbox", "mask_alphabet", bad);
        try {
            Bond::Switch("x");
            ADD_FAILURE() << "accepted a bad alphabet";
        } catch (const ToolboxSettingsError& e) {
            EXPECT_NE(std::string(e.what()).find("[toolbox] mask_alphabet"), std::string::npos);
        }
    }
}
