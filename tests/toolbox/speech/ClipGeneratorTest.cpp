// The clip generator: texts from a list or from the localisation table,
// spoken through the local speech service into files named the way the
// recorded clips are looked up.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "tests/toolbox/speech/SpeechServerFixture.h"
#include "toolbox/presentation/LocalizationManager.h"
#include "toolbox/speech/AzureLocalTTSGenerator.h"
#include "toolbox/speech/LocalizationTextsGenarator.h"
#include "toolbox/storage/Encrypter.h"

using namespace ostrane::toolbox;
using tts::AzureLocalTTSGenerator;
using namespace std::chrono_literals;

namespace {

// Gives each test a resource root of its own in the temp folder, named by process id so that
// parallel runs do not share files.
class ClipGeneratorTest : public SpeechServerFixture {
protected:
    std::filesystem::path root, previousRoot;
    void SetUp() override {
        // The server fixture is set up first and torn down last, so it outlives the scene and the
        // loop that use it.
        SpeechServerFixture::SetUp();
        previousRoot = engine::Resources::Root();
        root = std::filesystem::temp_directory_path() / ("altuvo-gen-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "Localization");
        engine::Resources::SetRoot(root);
        // Localisation state is static, so it is reset after the root changes and again in
        // TearDown; otherwise one test's table or language could reach the next.
        LocalizationManager::Reset();
        engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Test"));
    }
    void TearDown() override {
        // The loop shuts down first, while the resource root, the files and the server are still
        // there.
        engine::Loop::Shutdown();
        engine::Loop::ClearServices();
        LocalizationManager::Reset();
        engine::Resources::SetRoot(previousRoot);
        std::filesystem::remove_all(root);
        SpeechServerFixture::TearDown();
    }
    // The hash is taken of the cleaned text, so "Keep your\nhead down." is hashed as "Keep your:
    // head down.".
    static std::string Md5(const std::string& text) { return Encrypter::CalculateMD5(TextToSpeech::CleanString(text)); }
};

} // namespace

// A plain TEST: naming and date conversion need neither server nor folder.
TEST(ClipGeneratorNames, NamesAndDates) {
    AzureLocalTTSGenerator g;
    const AzureLocalTTSGenerator::LocalizationString entry{"menu/Help", "Keep your\nhead down"};
    EXPECT_EQ(g.GenerateName("Crew", entry), Encrypter::CalculateMD5("Keep your: head down"));
    g.useSubject = true;
    EXPECT_EQ(g.GenerateName("Crew", entry), "Crew_" + Encrypter::CalculateMD5("Keep your: head down"));
    g.useHash = false;
    // Without the full hash the name joins the subject, five hash digits and the start of the
    // text, here its first ten characters.
    EXPECT_EQ(g.GenerateName("Crew", entry), "Crew_" + Encrypter::CalculateMD5("Keep your: head down").substr(0, 5) +
                                                 "_Keep your\n");
    g.useCode = true;
    // The code wins over the subject, which is still switched on; its slash becomes an underscore,
    // the form LocalClipPathByKey looks up.
    EXPECT_EQ(g.GenerateName("Crew", entry), "menu_Help");

    using L = TextToSpeech::Languages;
    // Each date becomes its own words.
    EXPECT_EQ(AzureLocalTTSGenerator::ConvertDates("From 05/03/2024 to 06/03/2024.", L::enus),
              "From March 5, 2024 to March 6, 2024.");
    // Dates are read as day/month/year, so 25/12 is 25 December; each language has its own word
    // order and punctuation.
    EXPECT_EQ(AzureLocalTTSGenerator::ConvertDates("Il 25/12/2026", L::itIT), "Il 25 dicembre 2026");
    // The leading zero of the day is dropped: 01 becomes "1.".
    EXPECT_EQ(AzureLocalTTSGenerator::ConvertDates("Am 01/05/2025", L::deDE), "Am 1. Mai 2025");
    // Digits in the shape of a date but with no such day or month are removed, and the text around
    // them stays.
    EXPECT_EQ(AzureLocalTTSGenerator::ConvertDates("Bad 45/13/2024!", L::enus), "Bad !");
    // One-digit days and months with a two-digit year do not count as a date, so the text is
    // unchanged.
    EXPECT_EQ(AzureLocalTTSGenerator::ConvertDates("No date 5/3/24", L::enus), "No date 5/3/24");
}

TEST_F(ClipGeneratorTest, FillsItsListFromTheLocalisationTable) {
    // The stream is a temporary that closes at the end of the statement, so the table is complete
    // on disk before FillList reads it.
    std::ofstream(root / "Localization" / "Help.txt")
        << "Group;Key;English;Italian\nhelp;One;Drag the icons;Trascina\nhelp;Two;First part$Second part;Uno$Due\n"
           "menu;Start;Start;Avvia\nhelp;Date;Flight of 05/03/2024;Volo del 05/03/2024\n";
    tts::LocalizationTextsGenarator extra;
    extra.allStrings = {"Made by code"};
    AzureLocalTTSGenerator::TextBlock block;
    // Matched against "Group/Key": the three help rows pass, menu/Start does not.
    block.containing = {"help/"};
    block.stringGenerator = &extra;
    block.m_language = TextToSpeech::Languages::itIT;
    block.FillList();
    std::vector<std::string> texts;
    for (const auto& e : block.list) texts.push_back(e.code + "=" + e.text);
    // The generator's strings come first, with an empty code. Table entries follow in key order,
    // not file order, in the block's language and with dates in words; "Uno$Due" is split at the
    // dollar sign into two entries sharing one code.
    EXPECT_EQ(texts, (std::vector<std::string>{"=Made by code", "help/Date=Volo del 5 marzo 2024", "help/One=Trascina", "help/Two=Uno",
                                               "help/Two=Due"}));
    AzureLocalTTSGenerator::TextBlock none;
    none.list = {{"", "kept"}};
    none.FillList();   // no fragments: the list stays
    EXPECT_EQ(none.list.size(), 1u);
}

TEST_F(ClipGeneratorTest, RecordsEveryTextThroughTheLocalService) {
    engine::Node* node = engine::SceneManager::Active().CreateRoot("Generator");
    auto* speech = node->AddComponent<ostrane::SpeechManager>();
    auto* generator = node->AddComponent<AzureLocalTTSGenerator>();
    // Clips are written under the same root that Resources reads from, so GetLocalClip can find
    // them below.
    generator->outputRoot = root;
    AzureLocalTTSGenerator::TextBlock english;
    english.voiceName = CognitiveServicesTTS::VoiceName::enUSJessaNeural;
    english.list = {{"", "Brace for impact."}, {"help/Keep", "Keep your\nhead down."}};
    AzureLocalTTSGenerator::TextBlock italian;
    italian.voiceName = CognitiveServicesTTS::VoiceName::itITIsabellaNeural;
    italian.m_language = TextToSpeech::Languages::itIT;
    italian.list = {{"", "Testa giù."}};
    generator->blocks = {english, italian};

    // One 10 s deadline covers both waits, for readiness and for the recordings.
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!speech->isReady && std::chrono::steady_clock::now() < end) {
        engine::Loop::Step(0.02f);
        // Step advances the game by 0.02 s at once; the sleep gives the speech service real time
        // to answer.
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(speech->isReady);
    generator->TextGenerate();
    // Two English texts and one Italian.
    EXPECT_EQ(generator->scheduled, 3);
    while (speech->completedRequests < 3 && std::chrono::steady_clock::now() < end) {
        engine::Loop::Step(0.02f);
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(speech->completedRequests, 3);
    for (const auto& [folder, text, language] :
         {std::tuple{"enus", "Brace for impact.", SystemLanguage::English},
          std::tuple{"enus", "Keep your\nhead down.", SystemLanguage::English},
          std::tuple{"itIT", "Testa giù.", SystemLanguage::Italian}}) {
        EXPECT_TRUE(std::filesystem::exists(root / "Speeches" / folder / (Md5(text) + ".wav"))) << text;
        const auto clip = TextToSpeech::GetLocalClip(text, language);   // the name the player's side looks for
        ASSERT_TRUE(clip) << text;
        // A clip of some length shows that audio was written, not just a file created.
        EXPECT_GT(clip->Length(), 0.3f) << text;
    }

    // Only the absent: nothing more to record.
    generator->onlyIfAbsent = true;
    // Cleared so that the 3 from the first pass is not mistaken for new work.
    generator->scheduled = 0;
    generator->TextGenerate();
    EXPECT_EQ(generator->scheduled, 0);
}
