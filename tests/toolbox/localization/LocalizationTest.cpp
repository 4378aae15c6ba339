// The localisation table: reading the semicolon files, the language
// decision and the fallbacks to English.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "toolbox/presentation/ForceLanguage.h"
#include "toolbox/presentation/LocalizationManager.h"

using namespace ostrane::toolbox;
using LM = LocalizationManager;

namespace {

// Drives the static LocalizationManager through real files and checks the texts, the languages and
// the log lines that come back. The fixture points the Resources root at a temporary folder, and a
// test writes its tables there with File before the first lookup, which reads them without an
// explicit load call. Other tests skip the disk and hand text straight to the parsing functions.
// The manager, the device language, the log sink and the Resources root are all process-wide, so
// SetUp replaces them and TearDown puts them back; otherwise one test's table or language would
// leak into the next.
class LocalizationTest : public ::testing::Test {
protected:
    // Filled by the sink installed in SetUp, one entry per log line with the level dropped. Broken
    // input shows up here, so many tests check it next to the return values.
    std::vector<std::string> logged;
    engine::Log::Sink previousSink;
    std::filesystem::path root, previousRoot;

    void SetUp() override {
        // The reset comes first so that no table or language choice from an earlier test survives.
        // The device language is then pinned to English, which keeps the results independent of
        // the machine running the tests.
        LM::Reset();
        LocalizationLanguage::deviceOverride = SystemLanguage::English;
        // The lambda captures this fixture, so the sink must not outlive it. TearDown therefore
        // puts the previous sink back.
        previousSink = engine::Log::SetSink([this](engine::Log::Level, std::string_view l) { logged.emplace_back(l); });
        previousRoot = engine::Resources::Root();
        // The process id in the name keeps test processes that run at the same time out of each
        // other's folder.
        root = std::filesystem::temp_directory_path() / ("altuvo-l10n-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "Localization");
        engine::Resources::SetRoot(root);
    }
    void TearDown() override {
        engine::Log::SetSink(previousSink);
        // The root is switched back before the folder is deleted, so Resources does not point at a
        // folder that is gone.
        engine::Resources::SetRoot(previousRoot);
        std::filesystem::remove_all(root);
        LocalizationLanguage::deviceOverride.reset();
        LM::Reset();
    }
    // Binary mode keeps line endings exactly as given, which matters to the test that mixes \n and
    // \r\n. The temporary stream closes at the end of the statement, so the file is complete when
    // the next line runs.
    void File(const std::string& name, const std::string& text) {
        std::ofstream(root / "Localization" / name, std::ios::binary) << text;
    }
    // Matches a whole line exactly; Count below matches a part of a line.
    bool Logged(const std::string& line) const {
        return std::find(logged.begin(), logged.end(), line) != logged.end();
    }
    // Counts the lines that contain the part, not its occurrences, so a line that holds it twice
    // counts once.
    int Count(const std::string& part) const {
        return static_cast<int>(std::count_if(logged.begin(), logged.end(),
                                              [&](const std::string& l) { return l.find(part) != std::string::npos; }));
    }
    // Each row covers one case: a normal row, an empty group, a row that ends before the Italian
    // cell, a line break written as a backslash and an n, and a trailing semicolon that leaves the
    // Italian cell empty.
    static constexpr const char* menuFile =
        "Group;Key;English;Italian\n"
        "menu;Start;Start;Avvia\n"
        ";Title;Brace position;Posizione di sicurezza\n"
        "menu;Only;Only English\n"
        "menu;Lines;First\\nSecond;Prima\\nSeconda\n"
        "menu;EmptyIt;Exit;\n";
};

} // namespace

TEST_F(LocalizationTest, RowsBecomeKeysWithTheirLanguages) {
    File("Menu.txt", menuFile);
    EXPECT_TRUE(LM::Exist("menu/Start"));
    EXPECT_TRUE(LM::Exist("Title"));
    // The group is part of the key, so the bare name is not found. Title has an empty group and is
    // stored without a slash.
    EXPECT_FALSE(LM::Exist("Start"));
    EXPECT_EQ(LM::GetTranscription("menu/Start", SystemLanguage::English), "Start");
    EXPECT_EQ(LM::GetTranscription("menu/Start", SystemLanguage::Italian), "Avvia");
    EXPECT_EQ(LM::GetTranscription("Title", SystemLanguage::Italian), "Posizione di sicurezza");
    // The list is in byte order, so the upper-case Title comes before the lower-case menu keys,
    // and it starts with an extra empty entry that no row of the file supplies.
    EXPECT_EQ(LM::idList(), (std::vector<std::string>{"", "Title", "menu/EmptyIt", "menu/Lines", "menu/Only", "menu/Start"}));
    // The reverse lookup goes from text to key. It finds an Italian text although the current
    // language is English, so it is not limited to the current language.
    EXPECT_EQ(LM::GetId("Avvia"), std::optional<std::string>("menu/Start"));
    EXPECT_EQ(LM::GetId("nothing"), std::nullopt);
    // Only the part after the last slash is kept: menu/sub/Start gives Start. A name without a
    // slash comes back whole.
    EXPECT_EQ(LM::ExtractId("menu/sub/Start"), "Start");
    EXPECT_EQ(LM::ExtractId("Start"), "Start");
    EXPECT_EQ(LM::ExtractId(""), "");
}

TEST_F(LocalizationTest, FallbacksToEnglish) {
    File("Menu.txt", menuFile);
    // Only an English text: Italian gets the fallback language's text.
    EXPECT_EQ(LM::GetTranscription("menu/Only", SystemLanguage::Italian), "Only English");
    // An empty Italian cell makes Italian available and falls back to English.
    EXPECT_TRUE(LM::transcriptionDictionary().HaveLanguage(SystemLanguage::Italian));
    // An empty cell is treated like a missing one when a text is looked up, although it still
    // counts when the available languages are collected.
    EXPECT_EQ(LM::GetTranscription("menu/EmptyIt", SystemLanguage::Italian), "Exit");
    // A missing key: "" and one warning per table.
    EXPECT_EQ(LM::GetTranscription("menu/Nope", SystemLanguage::English), "");
    EXPECT_EQ(LM::GetTranscription("menu/Nope2", SystemLanguage::English), "");
    // The searched part is a prefix of both missing keys, so a count of 1 shows that the second
    // miss stayed silent.
    EXPECT_EQ(Count("Cannot find \"menu/Nope"), 1);
    EXPECT_EQ(Count("transcription"), 1);
}

// The lookup without a language turns the two characters backslash and n into a real line break.
// The lookup with an explicit language returns the cell as it stands in the file, even when that
// language is the current one.
TEST_F(LocalizationTest, LineBreaksOnlyInTheCurrentLanguageLookup) {
    File("Menu.txt", menuFile);
    EXPECT_EQ(LM::GetTranscription("menu/Lines"), "First\nSecond");
    EXPECT_EQ(LM::GetTranscription("menu/Lines", SystemLanguage::English), "First\\nSecond");
}

TEST_F(LocalizationTest, TheCurrentLanguage) {
    File("Menu.txt", menuFile);
    // Each row gives the device language, an optional forced language and the expected outcome. A
    // forced language replaces the device language before availability is checked: in the last row
    // the device is Italian, which the file has, yet the result is English because the forced
    // Chinese has no column.
    const struct {
        const char* what;
        SystemLanguage device;
        std::optional<SystemLanguage> forced;
        SystemLanguage current;
        const char* code;
    } table[] = {
        {"an Italian device", SystemLanguage::Italian, std::nullopt, SystemLanguage::Italian, "it"},
        {"an English device", SystemLanguage::English, std::nullopt, SystemLanguage::English, "en"},
        {"a language no file has", SystemLanguage::German, std::nullopt, SystemLanguage::English, "en"},
        {"an unknown device language", SystemLanguage::Unknown, std::nullopt, SystemLanguage::English, "en"},
        {"forced Italian on an English device", SystemLanguage::English, SystemLanguage::Italian,
         SystemLanguage::Italian, "it"},
        {"forced ChineseTraditional (not in the table)", SystemLanguage::Italian, SystemLanguage::ChineseTraditional,
         SystemLanguage::English, "en"},
    };
    for (const auto& row : table) {
        // Drops the choice forced by the previous row. Without this, a row with no forced language
        // would not be decided by its device language.
        LM::useSettedLanguage = false;
        LocalizationLanguage::deviceOverride = row.device;
        if (row.forced) LM::SetSettedLanguage(*row.forced);
        EXPECT_EQ(LM::settedLanguage(), row.current) << row.what;
        EXPECT_EQ(LM::settedLanguageString(), row.code) << row.what;
    }
    LM::SetSettedLanguage(SystemLanguage::ChineseTraditional);
    // The stored choice is the collapsed language, Chinese, although settedLanguage reports
    // English for the same choice. The fallback happens when the language is read and does not
    // overwrite what was set.
    EXPECT_EQ(LM::m_settedLanguage, SystemLanguage::Chinese);
    EXPECT_EQ(LM::CollapseLanguages(SystemLanguage::ChineseSimplified), SystemLanguage::Chinese);
}

// A language counts as available only if some file has a column for it. Here the Italian device
// switches to English as its current language, so the lookup without a language returns the
// English text too.
TEST_F(LocalizationTest, WithoutAnItalianColumnAnItalianDeviceGetsEnglish) {
    File("Menu.txt", "Group;Key;English\n;Title;Brace position\n");
    LocalizationLanguage::deviceOverride = SystemLanguage::Italian;
    EXPECT_EQ(LM::settedLanguage(), SystemLanguage::English);
    EXPECT_EQ(LM::GetTranscription("Title"), "Brace position");
}

TEST_F(LocalizationTest, TheFirstFileWinsADuplicateCell) {
    File("A.txt", "Group;Key;English;Italian\nmenu;Start;Start;Avvia\n");
    // Both files hold menu/Start, but only the English cell collides. Duplicates are judged per
    // key and language, so the German cell of B still joins the entry that A created, and just one
    // line is logged. German is the last column, where a carriage return left in place would
    // become part of the text.
    File("B.txt", "Group;Key;English;German\r\nmenu;Start;Begin;Anfangen\r\n");
    EXPECT_EQ(LM::GetTranscription("menu/Start", SystemLanguage::English), "Start");
    EXPECT_EQ(LM::GetTranscription("menu/Start", SystemLanguage::German), "Anfangen");   // carriage return dropped
    EXPECT_TRUE(Logged("Duplicate key error. Key menu/Start in file B is already loaded."));
    EXPECT_EQ(Count("Duplicate key error"), 1);
}

TEST_F(LocalizationTest, AnUnknownColumnNameSkipsEveryCellOfIt) {
    File("Menu.txt", "Group;Key;English;Klingon;12\nmenu;Start;Start;Qapla;Extra\nmenu;End;End;Naq;More;Beyond\n");
    // Loads the table explicitly because the log is checked before any lookup has been made.
    LM::InitializeLocalizationData(false);
    // The Klingon cell Qapla is skipped and reported with the duplicate key message. The cell
    // under 12 is kept, because a number in the header is read as a language code.
    EXPECT_EQ(Count("Duplicate key error. Key menu/Start"), 1);
    EXPECT_EQ(Count("Duplicate key error. Key menu/End"), 2);   // Klingon and the column beyond the header
    EXPECT_EQ(LM::GetTranscription("menu/Start", SystemLanguage::Faroese), "Extra");   // 12 is a code
}

TEST_F(LocalizationTest, BrokenFilesAreLoggedAndKeepWhatWasRead) {
    // A local table keeps this test apart from the manager's own one. The second member of the
    // argument is the file's text: no value stands for a missing file, an empty string for a file
    // without content.
    LM::TranscriptionDictionary table;
    EXPECT_FALSE(LM::AppendTranscriptions(table, {"Missing", std::nullopt}));
    EXPECT_TRUE(Logged("File not found."));
    EXPECT_FALSE(LM::AppendTranscriptions(table, {"Empty", std::string()}));
    EXPECT_TRUE(Logged("Epty file."));
    // A header without rows still succeeds, so true does not mean that anything was added. The
    // list of ids then has no value, rather than being an empty vector.
    EXPECT_TRUE(LM::AppendTranscriptions(table, {"HeaderOnly", std::string("Group;Key;English")}));
    EXPECT_FALSE(table.idList().has_value());
    // Three of the four rows are dropped: one has no separator, one ends after the key and one has
    // an empty key. The call still returns true and the good row after them is kept.
    EXPECT_TRUE(LM::AppendTranscriptions(
        table, {"Odd", std::string("Group;Key;English\nno separators here\nmenu;TwoColumns\n;;Nameless\nmenu;Ok;Fine\n")}));
    EXPECT_TRUE(Logged("Id not defined."));
    EXPECT_EQ(table.idList(), (std::vector<std::string>{"menu/Ok"}));
    EXPECT_EQ(table.GetTranscription("menu/Ok", SystemLanguage::English), "Fine");
}

// With an empty folder, lookups give an empty text and a log line instead of failing, and the
// current language is English.
TEST_F(LocalizationTest, NoFilesAtAll) {
    EXPECT_EQ(LM::GetTranscription("Title"), "");
    EXPECT_TRUE(Logged("Cannot find transcriptions file, you must insert files into Resources/Localization folder."));
    EXPECT_EQ(LM::settedLanguage(), SystemLanguage::English);
}

TEST_F(LocalizationTest, LanguageNames) {
    // Names are trimmed but are case-sensitive, so italian in lower case is Unknown. Digits are
    // read as the language's number, and a number that is not accepted, such as 44, gives Unknown
    // as well.
    EXPECT_EQ(LocalizationLanguage::FromName(" Italian "), SystemLanguage::Italian);
    EXPECT_EQ(LocalizationLanguage::FromName("21"), SystemLanguage::Italian);
    EXPECT_EQ(LocalizationLanguage::FromName("44"), SystemLanguage::Unknown);
    EXPECT_EQ(LocalizationLanguage::FromName("italian"), SystemLanguage::Unknown);
    EXPECT_STREQ(LocalizationLanguage::Name(SystemLanguage::ChineseTraditional), "ChineseTraditional");
    EXPECT_EQ(LocalizationLanguage::FromIsoCode("IT"), SystemLanguage::Italian);
    EXPECT_EQ(LocalizationLanguage::FromIsoCode("xx"), SystemLanguage::Unknown);
    // The result has one entry per header column, Group and Key included, so an index in it is
    // also the column index in a row. Names that are not languages hold their place as Unknown.
    EXPECT_EQ(LM::ExtractLanguages("Group;Key;English; Italian ;Nope"),
              (std::vector<SystemLanguage>{SystemLanguage::Unknown, SystemLanguage::Unknown, SystemLanguage::English,
                                           SystemLanguage::Italian, SystemLanguage::Unknown}));
}

TEST_F(LocalizationTest, AddLocalizationWritesOneRow) {
    const auto file = root / "row.txt";
    ASSERT_TRUE(LM::AddLocalization(file.string(), "menu", "Start", {"Start", "Avvia"}));
    // The second call replaces the content written by the first, so only the End row is left. A
    // row has as many text cells as texts were passed.
    ASSERT_TRUE(LM::AddLocalization(file.string(), "menu", "End", {"End"}));
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "menu;End;End\n");
}

// The fallback is a static shared by all transcriptions, so the order of the two lookups matters.
// Three is asked first and settles it as Italian; Two then gives its Italian cell Zwei although it
// also has the English text Uno.
TEST_F(LocalizationTest, TheFallbackLanguageIsDecidedOnceByTheFirstTranscriptionThatNeedsIt) {
    File("Menu.txt", "Group;Key;English;Italian;German\nm;Three;One;Due;Drei\nm;Two;Uno;Zwei\n");
    // "Three" has three texts: its second column (Italian) becomes the fallback.
    EXPECT_EQ(LM::GetTranscription("m/Three", SystemLanguage::French), "Due");
    EXPECT_EQ(LocalizationManager::Transcription::defaultLanguage, SystemLanguage::Italian);
    EXPECT_EQ(LM::GetTranscription("m/Two", SystemLanguage::French), "Zwei");   // "Two": Italian "Zwei"
}
