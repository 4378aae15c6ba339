// The bilingual text table: contents, lookups and rebuilding.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "menu/LanguageManager.h"

using Language = LanguageManager::Language;

namespace {

// Every key the screens and the research records rely on.
const std::vector<std::string> kKeys = {
    "Profile_Select", "Profile_Attention", "Profile_Gender", "Profile_Age", "Profile_Flight",
    "Presentation", "Presentation_Terms", "Presentation2", "Button_Next", "Button_Close", "Button_Briefing",
    "Help_MSG1", "Help_MSG1_Mouse", "Help_MSG2", "Damage_Skull", "Damage_Arms", "Damage_Abdominal", "Damage_Legs",
    "Injury_Skull", "Injury_Arms", "Injury_Legs", "Hint_Skull", "Hint_Arms", "Hint_Abdominal",
    "Hint_Legs", "HintAlt_Skull", "HintAlt_Arms", "Share_Head_M", "Share_Arms_M",
    "Share_Abdomen_M", "Share_Legs_M", "Share_Head_F", "Share_Arms_F", "Share_Abdomen_F",
    "Share_Legs_F", "Share_Head_M_Alt", "Share_Arms_M_Alt", "Share_Abdomen_M_Alt",
    "Share_Legs_M_Alt", "Share_Head_F_Alt", "Share_Arms_F_Alt", "Share_Abdomen_F_Alt",
    "Share_Legs_F_Alt", "Survive", "With", "Male", "Female", "Congratulations", "You_Unharmed_M",
    "You_Unharmed_F", "TryNext", "Select", "I_Unharmed_M", "I_Unharmed_F", "Welcome_A",
    "Welcome_B", "Welcome_C", "NewMessage", "TermsConditions",
    "Turn_Device", "Turn_Paused", "Volume", "Volume_Mute", "Link_Failed", "Link_Copy",
};

// The table and the game language are class-level state that outlives a test, so each test starts
// here with an empty table, English and a fresh scene for Create() to build in.
struct LanguageManagerTest : ::testing::Test {
    void SetUp() override {
        LanguageManager::dictionary.clear();
        LanguageManager::gameLanguage = Language::EN;
        engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Test"));
    }
    void TearDown() override { engine::Loop::Shutdown(); }

    // Puts the component on a new root node, and that alone fills the table: the tests read the
    // texts right after this call without stepping the loop. Filling it later, in a first frame,
    // would break them.
    static LanguageManager* Create() {
        return engine::SceneManager::Active().CreateRoot("Language")->AddComponent<LanguageManager>();
    }
};

// Counts matches that do not overlap, because the search resumes behind the end of the last match:
// "\n\n\n" holds "\n\n" once, not twice. `part` must not be empty, or the search would never move
// forward.
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + part.size())) ++n;
    return n;
}

} // namespace

TEST_F(LanguageManagerTest, CreationFillsExactlyTheKnownKeysWithBothLanguages) {
    Create();
    // Collected into a set so that the comparison below depends neither on the order of the table
    // nor on that of kKeys.
    std::set<std::string> present;
    for (const auto& [key, item] : LanguageManager::dictionary) {
        present.insert(key);
        EXPECT_FALSE(item.ITString.empty()) << key;
        EXPECT_FALSE(item.ENString.empty()) << key;
    }
    // Equality works both ways: a key missing from the table fails, and so does a key the table
    // has but kKeys lacks. A new text therefore needs its key added to kKeys as well.
    EXPECT_EQ(present, std::set<std::string>(kKeys.begin(), kKeys.end()));
}

TEST_F(LanguageManagerTest, TextsAreTheTableTextsCharacterForCharacter) {
    Create();
    struct Case {
        const char* key;
        const char* en;
        const char* it;
    };
    // Spaces and line breaks are part of the expected text, such as the two spaces after "years,"
    // and the one that ends "Congratulations, ". Tidying them here or in the table alone makes the
    // test fail.
    const Case cases[] = {
        {"Button_Next", "NEXT", "AVANTI"},
        {"Button_Close", "CLOSE", "CHIUDI"},
        {"Button_Briefing", "Safety briefing", "Istruzioni di sicurezza"},
        {"Profile_Flight", "In the last two years,  how many flights\nhave you taken?",
         "Negli ultimi due anni, quanti aerei\nhai preso?"},
        {"Congratulations", "Congratulations, ", "Congratulazioni, "},
        {"Profile_Attention", "(be careful to answer correctly because it will not be possible to make changes)",
         "(fai attenzione a rispondere correttamente perché non sarà possibile fare modifiche)"},
        // The finger on a touch screen, the mouse elsewhere; the main button's word as the Italian button shows it.
        {"Help_MSG1", "To change your position, drag the yellow\nicons with your finger",
         "Per cambiare posizione, trascina le icone\ngialle con un dito"},
        {"Help_MSG1_Mouse", "To change your position, drag the yellow\nicons with the mouse",
         "Per cambiare posizione, trascina le icone\ngialle con il mouse"},
        {"Help_MSG2", "When you're done, press CRASH!", "Quando hai finito premi IMPATTO!"},
        {"Damage_Abdominal", "ABDOMINAL INJURIES", "Lesione all'ADDOME"},
        {"Hint_Legs", "Hint:\nTuck your feet firmly on the floor\nbehind your knees.",
         "Consiglio:\nTieni i piedi più indietro che puoi,\nappoggiati a terra."},
        {"Share_Head_M_Alt", "I injured my skull in an emergency landing!",
         "Mi sono lesionato il cranio in un atterraggio di emergenza!"},
        {"Survive", "Surviving a plane crash? Yes, you can!", "Sopravvivere ad un incidente aereo? si puo!"},
        {"Welcome_B", "This interactive game illustrates a brace position\nfor emergency landing in a passenger aircraft",
         "Questo gioco interattivo illustra una posizione di preparazione\nad un atterraggio di emergenza in un aereo di linea."},
    };
    // The language is passed with each lookup, so the Italian texts are found although the game
    // language is still English from SetUp.
    for (const Case& c : cases) {
        EXPECT_EQ(LanguageManager::GetStringItem(c.key, Language::EN), c.en) << c.key;
        EXPECT_EQ(LanguageManager::GetStringItem(c.key, Language::IT), c.it) << c.key;
    }
    // A key may be put together at run time from a base key and the suffix "_Alt"; without a
    // language argument the lookup takes the game language.
    EXPECT_EQ(LanguageManager::GetStringItem(std::string("Share_Head_M") + "_Alt"),
              "I injured my skull in an emergency landing!");
}

TEST_F(LanguageManagerTest, LookupsFollowTheGameLanguage) {
    Create();
    EXPECT_FALSE(LanguageManager::IsIT());
    EXPECT_EQ(LanguageManager::GetStringItem("Button_Next"), "NEXT");
    // Only the language changes and the table is not rebuilt: each item holds both texts, and the
    // lookup chooses between them when it is called.
    LanguageManager::gameLanguage = Language::IT;
    EXPECT_TRUE(LanguageManager::IsIT());
    EXPECT_EQ(LanguageManager::GetStringItem("Button_Next"), "AVANTI");
    EXPECT_EQ(LanguageManager::GetStringItem("Female"), "DONNA");
}

TEST_F(LanguageManagerTest, FailedLookupsGiveTheEmptyString) {
    // Before any LanguageManager exists the table is empty.
    EXPECT_EQ(LanguageManager::GetStringItem("Button_Next"), "");
    // From here on the table is filled, so an empty result comes from the key or the language and
    // no longer from a missing table.
    Create();
    // Keys must match exactly: a different case or a trailing space is as unknown as a name that
    // was never in the table.
    for (const char* key : {"button_next", "Button_Next ", "NoSuchKey", ""})
        EXPECT_EQ(LanguageManager::GetStringItem(key), "") << '"' << key << '"';
    // A value that is neither EN nor IT. Even a known key then gives the empty string instead of
    // falling back to English.
    const auto outside = static_cast<Language>(7);
    EXPECT_EQ(LanguageManager::GetStringItem("Button_Next", outside), "");
    // The same value now goes in through the game language, which the lookup without a language
    // argument reads. IsIT() is false for it too, so a false IsIT() does not by itself mean
    // English.
    LanguageManager::gameLanguage = outside;
    EXPECT_EQ(LanguageManager::GetStringItem("Button_Next"), "");
    EXPECT_FALSE(LanguageManager::IsIT());
}

TEST_F(LanguageManagerTest, ASecondInstanceRebuildsTheTable) {
    Create();
    // Two kinds of damage: a changed text could be mended by writing over it, but the stray key
    // goes away only if the table is emptied before it is filled again.
    LanguageManager::dictionary["Stray"] = LanguageManager::StringItem("x", "y");
    LanguageManager::dictionary["Button_Next"].ENString = "changed";
    // The first instance is still in the scene, so it is the creation of another one that rebuilds
    // the table, not the end of the old one.
    Create();
    EXPECT_EQ(LanguageManager::dictionary.size(), kKeys.size());
    EXPECT_EQ(LanguageManager::GetStringItem("Stray"), "");
    EXPECT_EQ(LanguageManager::GetStringItem("Button_Next"), "NEXT");
}

TEST_F(LanguageManagerTest, LongTextsKeepTheirParagraphShape) {
    Create();
    for (Language language : {Language::EN, Language::IT}) {
        const std::string notice = LanguageManager::GetStringItem("NewMessage", language);
        // Drawn as one label with CR LF breaks only.
        EXPECT_EQ(Count(notice, "\r\n"), 6u);
        // The three equal counts together prove that every CR stands right before an LF and that
        // neither occurs alone. One bare "\n" more would give 6, 7 and 6.
        EXPECT_EQ(Count(notice, "\n"), 6u);
        EXPECT_EQ(Count(notice, "\r"), 6u);

        const std::string terms = LanguageManager::GetStringItem("TermsConditions", language);
        // Five gaps mean at least six paragraphs. With the checks below that forbid three line
        // breaks in a row, each gap is exactly one blank line, and none stands at the start or the
        // end.
        EXPECT_GE(Count(terms, "\n\n"), 5u);   // paragraphs separated by blank lines
        EXPECT_EQ(Count(terms, "\r"), 0u);
        EXPECT_EQ(terms.find("\n\n\n"), std::string::npos);
        EXPECT_NE(terms.front(), '\n');
        EXPECT_NE(terms.back(), '\n');
    }
    // The terms name the anonymous research use of the data in both languages.
    EXPECT_NE(LanguageManager::GetStringItem("TermsConditions", Language::EN).find("anonymously"), std::string::npos);
    EXPECT_NE(LanguageManager::GetStringItem("TermsConditions", Language::IT).find("forma anonima"), std::string::npos);
}

TEST_F(LanguageManagerTest, SceneFilesCanCreateTheTextTable) {
    // Registration has to come first, since the registry finds the component by its name. The cast
    // then shows that the object made is a real LanguageManager and not just some component.
    RegisterLanguageComponents();
    auto c = engine::ComponentRegistry::Create("LanguageManager");
    EXPECT_NE(dynamic_cast<LanguageManager*>(c.get()), nullptr);
}
