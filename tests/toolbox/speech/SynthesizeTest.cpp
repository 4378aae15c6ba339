// What a synthesis request sends: the SSML document and the headers as
// golden strings, and the format and voice tables.
#include <gtest/gtest.h>

#include "engine/core/Settings.h"
#include "toolbox/speech/Synthesize.h"

using namespace CognitiveServicesTTS;

namespace {

// The last three request headers take their values from the settings, so the tests set known ones
// and start from an empty store.
class SynthesizeTest : public ::testing::Test {
protected:
    // The settings must be in place before an InputOptions is asked for its headers, since the
    // expected values come from here.
    void SetUp() override {
        engine::Settings::Clear();
        engine::Settings::Set("speech", "app_id", "07D3234E49CE426DAA29772419F436CA");
        engine::Settings::Set("speech", "client_id", "1ECFAE91408841A480F00935DC390960");
        engine::Settings::Set("speech", "user_agent", "Altuvo");
    }
    void TearDown() override { engine::Settings::Clear(); }
};

} // namespace

TEST_F(SynthesizeTest, SsmlDocumentIsTheGoldenText) {
    // Compared as one whole string, so attribute order and the two xmlns attributes are fixed as
    // well. The arguments end with pitch and then rate, while the document writes rate first: 10,
    // 0 becomes rate 0% and pitch 10%.
    EXPECT_EQ(Synthesize::GenerateSsml("en-US", "Female",
                                       "Microsoft Server Speech Text to Speech Voice (en-US, JessaNeural)",
                                       "Brace, brace!", 10, 0),
              "<speak version=\"1.0\" xml:lang=\"en-US\" xmlns=\"http://www.w3.org/2001/10/synthesis\">"
              "<voice xml:lang=\"en-US\" xml:gender=\"Female\" "
              "name=\"Microsoft Server Speech Text to Speech Voice (en-US, JessaNeural)\" xmlns=\"\">"
              "<prosody rate=\"0%\" pitch=\"10%\">Brace, brace!</prosody></voice></speak>");
}

TEST_F(SynthesizeTest, TextAndAttributesReachTheServiceEscaped) {
    // Uses a negative pitch and a positive rate: the minus sign is written, but no plus sign is
    // added.
    const std::string ssml = Synthesize::GenerateSsml("it-IT", "Male", "a\"b", "1 < 2 & \"3\" > 0", -12, 50);
    // Quotation marks stay as they are inside the text, where they have no special meaning, while
    // <, > and & are replaced.
    EXPECT_NE(ssml.find("<prosody rate=\"50%\" pitch=\"-12%\">1 &lt; 2 &amp; \"3\" &gt; 0</prosody>"),
              std::string::npos)
        << ssml;
    // Inside an attribute the quotation mark would end the value, so there it becomes &quot;.
    EXPECT_NE(ssml.find("name=\"a&quot;b\""), std::string::npos) << ssml;
    EXPECT_EQ(ssml.find("<2"), std::string::npos);
}

TEST_F(SynthesizeTest, HeadersInTheirOrder) {
    Synthesize::InputOptions o;
    o.AuthorizationToken = "Bearer abc";
    // A sequence of pairs and not a map, so the comparison also fails when the same headers come
    // in another order.
    const Synthesize::Headers expected{
        {"Content-Type", "application/ssml+xml"},
        {"X-Microsoft-OutputFormat", "riff-24khz-16bit-mono-pcm"},
        {"Authorization", "Bearer abc"},
        {"X-Search-AppId", "07D3234E49CE426DAA29772419F436CA"},
        {"X-Search-ClientID", "1ECFAE91408841A480F00935DC390960"},
        {"User-Agent", "Altuvo"},
    };
    EXPECT_EQ(o.GetHeaders(), expected);
    // This format has no header text of its own and falls back to riff-16khz-16bit-mono-pcm. Index
    // 1 relies on the order checked just above.
    o.OutputFormat = AudioOutputFormat::Raw24Khz16BitMonoTrueSilk;
    EXPECT_EQ(o.GetHeaders()[1].second, "riff-16khz-16bit-mono-pcm");
}

TEST_F(SynthesizeTest, InputOptionDefaults) {
    const Synthesize::InputOptions o;
    EXPECT_EQ(o.OutputFormat, AudioOutputFormat::Riff24Khz16BitMonoPcm);
    // The default locale is lower case, unlike the en-US inside the default voice name; both
    // spellings are fixed here.
    EXPECT_EQ(o.Locale, "en-us");
    EXPECT_EQ(o.VoiceType, Gender::Female);
    EXPECT_EQ(o.VoiceName, "Microsoft Server Speech Text to Speech Voice (en-US, JessaNeural)");
    // Zero deltas end up as 0% in the SSML and so leave the voice unchanged.
    EXPECT_EQ(o.PitchDelta, 0);
    EXPECT_EQ(o.RateDelta, 0);
}

TEST_F(SynthesizeTest, OutputFormatTable) {
    // Lists plain numbers instead of enumerators, so that inserting or moving a format shows up as
    // a failure. The values 18, -1 and 1000 take the fallback text, which is also the proper text
    // of 12.
    const struct {
        int value;
        const char* header;
    } table[] = {
        {0, "raw-8khz-8bit-mono-mulaw"},          {1, "raw-16khz-16bit-mono-pcm"},
        {2, "riff-8khz-8bit-mono-mulaw"},         {3, "riff-16khz-16bit-mono-pcm"},
        {4, "ssml-16khz-16bit-mono-silk"},        {5, "raw-16khz-16bit-mono-truesilk"},
        {6, "ssml-16khz-16bit-mono-tts"},         {7, "audio-16khz-128kbitrate-mono-mp3"},
        {8, "audio-16khz-64kbitrate-mono-mp3"},   {9, "audio-16khz-32kbitrate-mono-mp3"},
        {10, "audio-16khz-16kbps-mono-siren"},    {11, "riff-16khz-16kbps-mono-siren"},
        {12, "riff-16khz-16bit-mono-pcm"},        {13, "raw-24khz-16bit-mono-pcm"},
        {14, "riff-24khz-16bit-mono-pcm"},        {15, "audio-24khz-48kbitrate-mono-mp3"},
        {16, "audio-24khz-96kbitrate-mono-mp3"},  {17, "audio-24khz-160kbitrate-mono-mp3"},
        {18, "riff-16khz-16bit-mono-pcm"},        {-1, "riff-16khz-16bit-mono-pcm"},
        {1000, "riff-16khz-16bit-mono-pcm"},
    };
    // EXPECT_STREQ compares the characters; a plain comparison of two const char* would compare
    // addresses.
    for (const auto& row : table)
        EXPECT_STREQ(Synthesize::OutputFormatHeader(static_cast<AudioOutputFormat>(row.value)), row.header)
            << "format " << row.value;
}

TEST_F(SynthesizeTest, VoiceTable) {
    // Again by number, to hold the order of the enumerators. The values 42, 99 and -1 give the
    // same voice as 15, so an unknown number still yields a usable name and locale.
    const struct {
        int value;
        const char* name;
        const char* locale;
    } table[] = {
        {0, "Microsoft Server Speech Text to Speech Voice (en-AU, Catherine)", "en-AU"},
        {5, "Microsoft Server Speech Text to Speech Voice (en-GB, Susan, Apollo)", "en-GB"},
        {15, "Microsoft Server Speech Text to Speech Voice (en-US, JessaNeural)", "en-US"},
        {16, "Microsoft Server Speech Text to Speech Voice (en-US, JennyNeural)", "en-US"},
        {21, "Microsoft Server Speech Text to Speech Voice (de-CH, Karsten)", "de-CH"},
        {30, "Microsoft Server Speech Text to Speech Voice (it-IT, IsabellaNeural)", "it-IT"},
        {41, "Microsoft Server Speech Text to Speech Voice (de-DE, RalfNeural)", "de-DE"},
        {42, "Microsoft Server Speech Text to Speech Voice (en-US, JessaNeural)", "en-US"},
        {99, "Microsoft Server Speech Text to Speech Voice (en-US, JessaNeural)", "en-US"},
        {-1, "Microsoft Server Speech Text to Speech Voice (en-US, JessaNeural)", "en-US"},
    };
    for (const auto& row : table) {
        const auto v = static_cast<VoiceName>(row.value);
        EXPECT_EQ(Synthesize::ConvertVoiceNametoString(v), row.name) << "voice " << row.value;
        // The locale must match the one inside the brackets of the name, including names with a
        // third part such as "Apollo".
        EXPECT_EQ(Synthesize::GetVoiceLocale(v), row.locale) << "voice " << row.value;
    }
    // The overload that takes a name returns an empty string when the text is too short to hold a
    // locale.
    EXPECT_EQ(Synthesize::GetVoiceLocale(std::string("too short")), "");
}
