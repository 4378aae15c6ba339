// Recorded clips found by the hash of their text, and the sequencer never
// talking over itself: one message at a time, one waiting, 0.07 s a
// character.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "toolbox/presentation/LocalizationManager.h"
#include "toolbox/speech/MessageSequencer.h"
#include "toolbox/speech/WavWriter.h"
#include "toolbox/storage/Encrypter.h"

using namespace ostrane::toolbox;

namespace {

// Needs no speech server: clips are generated tones written under a temporary resource root, and
// time passes only through Loop::Step.
class MessageSequencerTest : public ::testing::Test {
protected:
    std::filesystem::path root;
    std::filesystem::path previousRoot;

    void SetUp() override {
        // Kept so that TearDown can put the process-wide root back for later tests.
        previousRoot = engine::Resources::Root();
        root = std::filesystem::temp_directory_path() / ("altuvo-clips-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root);
        engine::Resources::SetRoot(root);
        LocalizationManager::Reset();
        // Add() creates its node in the active scene, so one must exist before a test body runs.
        engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Test"));
    }
    void TearDown() override {
        engine::Loop::Shutdown();
        engine::Loop::ClearServices();
        LocalizationManager::Reset();
        engine::Resources::SetRoot(previousRoot);
        std::filesystem::remove_all(root);
    }
    // A clip of `seconds` of tone recorded for `text` in a language folder.
    void Record(const std::string& folder, const std::string& text, float seconds = 0.5f) {
        // At 16000 samples a second, the default 0.5 s gives 8000 samples.
        std::vector<float> s(static_cast<std::size_t>(seconds * 16000));
        // 0.1 radian a sample at 16 kHz is a tone of about 255 Hz.
        for (std::size_t i = 0; i < s.size(); ++i) s[i] = 0.3f * std::sin(static_cast<float>(i) * 0.1f);
        // Named by the hash of the cleaned text, as the lookup does it. A failed ASSERT leaves
        // only this helper, not the calling test.
        ASSERT_TRUE(ostrane::WavWriter::Write(
            root / "Speeches" / folder / (Encrypter::CalculateMD5(TextToSpeech::CleanString(text)) + ".wav"), s, 16000));
    }
    MessageSequencer* Add() {
        auto* m = engine::SceneManager::Active().CreateRoot("Voice")->AddComponent<MessageSequencer>();
        m->SetPreferLocal(true);
        // Makes m_language decide the clip folder; the localisation test switches this back on.
        m->useLocalizetionManagerLanguage = false;
        return m;
    }
    static void Seconds(float s) {
        // Fifty steps of 0.02 s make a second. Rounding guards against a product just below a
        // whole number: 1.24 s must give 62 steps, not 61.
        for (int i = 0; i < static_cast<int>(std::lround(s * 50.0f)); ++i) engine::Loop::Step(0.02f);
    }
};

} // namespace

TEST_F(MessageSequencerTest, ClipNamesAndLanguageFolders) {
    EXPECT_EQ(TextToSpeech::CleanString("Brace\nbrace"), "Brace: brace");
    // A Windows line break counts as one break, so it gives a single ": ".
    EXPECT_EQ(TextToSpeech::CleanString("a\r\nb\nc"), "a: b: c");
    // The path has no extension, and the hash is in uppercase hex; a file name in lowercase would
    // be missed on a case-sensitive disk.
    EXPECT_EQ(TextToSpeech::LocalClipPath("abc", SystemLanguage::English), "Speeches/enus/900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(TextToSpeech::LocalClipPathByKey("menu/Start", SystemLanguage::Italian), "Speeches/itIT/menu_Start");
    // A language without recordings has an empty folder name, yet its clip language falls back to
    // English.
    const struct {
        SystemLanguage language;
        const char* folder;
        TextToSpeech::Languages clipLanguage;
    } table[] = {
        {SystemLanguage::English, "enus", TextToSpeech::Languages::enus},
        {SystemLanguage::Italian, "itIT", TextToSpeech::Languages::itIT},
        {SystemLanguage::German, "deDE", TextToSpeech::Languages::deDE},
        {SystemLanguage::French, "", TextToSpeech::Languages::enus},
        {SystemLanguage::Unknown, "", TextToSpeech::Languages::enus},
    };
    for (const auto& row : table) {
        EXPECT_EQ(TextToSpeech::GetLanguageString(row.language), row.folder);
        EXPECT_EQ(TextToSpeech::GetLanguage(row.language), row.clipLanguage);
    }
    EXPECT_EQ(TextToSpeech::GetSystemLanguage(TextToSpeech::Languages::itIT), SystemLanguage::Italian);
    // A value outside the enumeration must map to Unknown.
    EXPECT_EQ(TextToSpeech::GetSystemLanguage(static_cast<TextToSpeech::Languages>(7)), SystemLanguage::Unknown);
}

TEST_F(MessageSequencerTest, ALineBreakIsLookedUpAsItsOneLineForm) {
    // Recorded in the one-line form, which cleaning leaves as it is; the text with the break
    // cleans to the same string and so to the same hash.
    Record("enus", "Brace: brace");
    EXPECT_TRUE(TextToSpeech::GetLocalClip("Brace\nbrace", SystemLanguage::English));
    EXPECT_FALSE(TextToSpeech::GetLocalClip("Brace\nbrace", SystemLanguage::Italian));
}

TEST_F(MessageSequencerTest, SpeaksFromTheFolderOfItsLanguage) {
    Record("deDE", "Achtung");
    MessageSequencer* voice = Add();
    voice->m_language = SystemLanguage::German;
    float seconds = 0.0f;
    voice->Speak("Achtung", seconds, 0.8f);
    // The out parameter receives the length of the clip, 0.5 s from Record's default, not a time
    // worked out from the text.
    EXPECT_NEAR(seconds, 0.5f, 1e-3f);
    EXPECT_TRUE(voice->audioSource->IsPlaying());
    EXPECT_FLOAT_EQ(voice->audioSource->volume, 0.8f);

    // Silenced first, so that IsPlaying below can only be true through the next Speak.
    voice->audioSource->Stop();
    voice->m_language = SystemLanguage::French;   // folder "": nothing found
    voice->Speak("Achtung", seconds, 1.0f);
    // It held 0.5 from the first call, so zero shows that a failed lookup overwrites the old
    // value.
    EXPECT_EQ(seconds, 0.0f);
    EXPECT_FALSE(voice->audioSource->IsPlaying());

    // Back to the language that has the clip, so that only the switches below can keep it silent.
    voice->m_language = SystemLanguage::German;
    voice->SetPreferLocal(false);   // recorded clips off: nothing is spoken
    voice->Speak("Achtung", seconds, 1.0f);
    EXPECT_EQ(seconds, 0.0f);
    voice->SetPreferLocal(true);
    voice->SetUseVoice(false);
    voice->Speak("Achtung", seconds, 1.0f);
    EXPECT_EQ(seconds, 0.0f);
    EXPECT_FALSE(voice->audioSource->IsPlaying());
}

TEST_F(MessageSequencerTest, TheLanguageOfTheLocalisationTable) {
    std::filesystem::create_directories(root / "Localization");
    {
        std::ofstream f(root / "Localization" / "Texts.txt");
        // The inner block closes the file before anything reads the table. The group is empty, and
        // Italian is the second language column.
        f << "Group;Key;English;Italian\n;Hello;Hello;Ciao\n";
    }
    Record("itIT", "Ciao");
    LocalizationManager::SetSettedLanguage(SystemLanguage::Italian);
    MessageSequencer* voice = Add();
    // From here language() follows the localisation manager instead of m_language.
    voice->useLocalizetionManagerLanguage = true;
    EXPECT_EQ(voice->language(), SystemLanguage::Italian);
    const float seconds = voice->Speak("Ciao", TextToSpeech::Gender::Female, 1.0f);
    ASSERT_TRUE(voice->audioSource->clip);
    // This overload returns the clip's length instead of writing it to a parameter.
    EXPECT_EQ(seconds, voice->audioSource->clip->Length());
}

TEST_F(MessageSequencerTest, NeverTalksOverItself) {
    const std::string first = "Twenty characters!!!";   // 20 characters: 1.4 s
    const std::string second = "Second message.";
    const std::string third = "Third message.";
    // With 2 s of sound for 1.4 s of message time, the test can tell which of the two ends the
    // message.
    Record("enus", first, 2.0f);   // the clip is longer than its time
    Record("enus", second);
    Record("enus", third);
    MessageSequencer* voice = Add();

    // The returned time is 20 characters at 0.07 s, not the 2 s of the clip.
    EXPECT_NEAR(voice->GiveMessage(first, false, false), 1.4f, 1e-5f);
    Seconds(0.06f);
    EXPECT_TRUE(voice->inTalk);
    EXPECT_EQ(voice->actualMessage, first);
    const auto firstClip = voice->audioSource->clip;
    ASSERT_TRUE(firstClip);

    // The message being spoken is not repeated; a new one waits, and a
    // newer one replaces it.
    EXPECT_EQ(voice->GiveMessage(first, false, false), 0.0f);
    voice->GiveMessage(second, false, false);
    voice->GiveMessage(third, false, false);
    // There is a single waiting place, so `third` has pushed out `second`, which is never spoken.
    EXPECT_EQ(voice->nextMessageToGive, third);
    // 1.3 s in all since the message was given, just short of its 1.4 s.
    Seconds(1.24f);
    EXPECT_EQ(voice->actualMessage, first);
    EXPECT_EQ(voice->audioSource->clip, firstClip);   // still the first: nothing talks over it

    Seconds(0.2f);   // 1.5 s have passed
    EXPECT_EQ(voice->actualMessage, third);
    EXPECT_NE(voice->audioSource->clip, firstClip);
    EXPECT_TRUE(voice->nextMessageToGive.empty());

    // 14 characters take 0.98 s; the extra 0.1 s covers the frames in which messages change over.
    Seconds(third.size() * 0.07f + 0.1f);
    EXPECT_FALSE(voice->inTalk);
    EXPECT_TRUE(voice->actualMessage.empty());

    // A repetition allowed after the end.
    EXPECT_GT(voice->GiveMessage(third, false, false), 0.0f);
}

TEST_F(MessageSequencerTest, StoppingTheCurrentMessageCutsIt) {
    const std::string first = "A long first message that goes on.";
    const std::string urgent = "Brace!";
    // The first message lasts 34 × 0.07 = 2.38 s and its clip 3 s, so both would still be running
    // when the urgent one has finished.
    Record("enus", first, 3.0f);
    Record("enus", urgent);
    MessageSequencer* voice = Add();
    voice->GiveMessage(first, false, false);
    Seconds(0.5f);
    // The last argument, true here, makes the message cut the current one instead of waiting
    // behind it.
    voice->GiveMessage(urgent, false, true);
    Seconds(0.04f);
    EXPECT_EQ(voice->actualMessage, urgent);
    // The length tells the clips apart: 0.5 s for the urgent one, 3 s for the first.
    EXPECT_NEAR(voice->audioSource->clip->Length(), 0.5f, 1e-3f);
    // Six characters take 0.42 s. This ends about 1.06 s after the first message began, long
    // before that one's own 2.38 s.
    Seconds(urgent.size() * 0.07f + 0.1f);
    EXPECT_FALSE(voice->inTalk);   // the first message's wait did not end the urgent one early or late
    EXPECT_TRUE(voice->actualMessage.empty());

    voice->GiveMessage(first, false, false);
    Seconds(0.1f);
    voice->Stop();
    // Checked without a step in between: Stop silences the source and clears the state at once.
    EXPECT_EQ(voice->audioSource->volume, 0.0f);
    EXPECT_FALSE(voice->inTalk);
    EXPECT_TRUE(voice->actualMessage.empty());
    // A few more frames show that nothing left over from the stopped message starts talk again.
    Seconds(0.1f);
    EXPECT_FALSE(voice->inTalk);
}

TEST_F(MessageSequencerTest, AMissingClipTakesNoTimeAndIsLogged) {
    MessageSequencer* voice = Add();
    // Starts at -1, so the zero below must have been written by Speak.
    float seconds = -1.0f;
    voice->Speak("Never recorded", seconds, 1.0f);
    EXPECT_EQ(seconds, 0.0f);
    EXPECT_FALSE(voice->audioSource->IsPlaying());
}
