// End to end with the real local speech service on 127.0.0.1: tokens,
// synthesis in English and Italian through the toolkit's client, the voice
// list, and every refusal with the service's status.
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <future>

#include "engine/net/HttpClient.h"
#include "tests/toolbox/speech/SpeechServerFixture.h"
#include "toolbox/speech/Authentication.h"
#include "toolbox/speech/AzureVoicesList.h"
#include "toolbox/speech/Synthesize.h"

using namespace CognitiveServicesTTS;

namespace {

// Reaches the service in two ways: Token and Say use the toolkit's client, while Post sends a
// hand-made request, including ones that the client would not build.
class SpeechService_ : public SpeechServerFixture {
protected:
    std::string Token() {
        Authentication auth;
        // Blocks until the answer is there; a refused key makes get() throw.
        return auth.Authenticate(Base() + "/sts/v1.0/issueToken", key).get();
    }
    Synthesize::Result Say(const std::string& text, VoiceName voice, const std::string& token, int pitch = 0,
                           int rate = 0, AudioOutputFormat format = AudioOutputFormat::Riff24Khz16BitMonoPcm) {
        Synthesize::InputOptions o;
        o.RequestUri = Base() + "/cognitiveservices/v1";
        o.Text = text;
        // Locale and name both come from the same voice, so the two cannot disagree in the SSML.
        o.Locale = Synthesize::GetVoiceLocale(voice);
        o.VoiceName = Synthesize::ConvertVoiceNametoString(voice);
        o.PitchDelta = pitch;
        o.RateDelta = rate;
        o.OutputFormat = format;
        o.AuthorizationToken = "Bearer " + token;
        Synthesize synth;
        // Waits here because synth and the options are locals, which end with this call.
        return synth.Speak(nullptr, o).get();
    }
    engine::HttpClient::Response Post(const std::string& path, const engine::HttpClient::Fields& headers,
                                      const std::string& body) {
        engine::HttpClient c;
        return c.Send({"POST", Base() + path, headers, body});
    }
    // Median fundamental frequency (Hz) of the voiced 40 ms frames, by autocorrelation.
    static double MedianPitch(const std::vector<float>& s, int rate) {
        // A 25th of a second is 40 ms, which is 960 samples at 24000 Hz.
        const std::size_t frame = static_cast<std::size_t>(rate) / 25;
        // A lag is a period in samples, so the highest pitch gives the shortest lag. At 24000 Hz,
        // 400 Hz to 60 Hz become lags of 60 to 400.
        const int minLag = rate / 400, maxLag = rate / 60;
        std::vector<double> pitches;
        // The correlation reads up to maxLag samples beyond the frame, so the last frame taken
        // must leave that much room. A recording shorter than that gives no pitch.
        for (std::size_t at = 0; at + frame + static_cast<std::size_t>(maxLag) < s.size(); at += frame) {
            double energy = 0;
            for (std::size_t i = 0; i < frame; ++i) energy += static_cast<double>(s[at + i]) * s[at + i];
            // Skips quiet frames: a mean square of 0.003 is an RMS of about 0.055 on the scale
            // from -1 to 1.
            if (energy / static_cast<double>(frame) < 0.003) continue;
            int best = 0;
            double bestValue = 0;
            // Multiplies the frame by itself shifted by the lag. The sum peaks where the shift
            // matches the period: a peak at lag 200 means 24000 / 200 = 120 Hz.
            for (int lag = minLag; lag <= maxLag; ++lag) {
                double c = 0;
                for (std::size_t i = 0; i < frame; ++i) c += static_cast<double>(s[at + i]) * s[at + i + static_cast<std::size_t>(lag)];
                // Only a strictly larger sum wins, so the shortest lag is kept on a tie, and best
                // stays 0 when no sum is positive.
                if (c > bestValue) bestValue = c, best = lag;
            }
            // A periodic frame correlates with its shifted self almost as strongly as with itself.
            // Below half of its energy the frame is taken as unvoiced and left out.
            if (best > 0 && bestValue > 0.5 * energy) pitches.push_back(static_cast<double>(rate) / best);
        }
        // Without a voiced frame there is no median to take, and 0 is returned.
        if (pitches.empty()) return 0.0;
        // nth_element puts just the middle value in its place, which is enough here. With an even
        // number of frames it is the upper of the two middle values.
        std::nth_element(pitches.begin(), pitches.begin() + static_cast<std::ptrdiff_t>(pitches.size() / 2), pitches.end());
        return pitches[pitches.size() / 2];
    }
};

} // namespace

TEST_F(SpeechService_, SpeaksEnglishAndItalianAsRiffPcm) {
    const std::string token = Token();
    ASSERT_EQ(token.size(), 64u);
    const struct {
        const char* text;
        VoiceName voice;
    } table[] = {
        {"You are now going to deal with an emergency landing.", VoiceName::enUSJessaNeural},
        {"Stai per affrontare un atterraggio di emergenza.", VoiceName::itITIsabellaNeural},
    };
    for (const auto& row : table) {
        const Synthesize::Result r = Say(row.text, row.voice, token);
        // Stops the test here, since an error answer holds no audio to decode.
        ASSERT_TRUE(r.Succeeded()) << r.error;
        int frequency = 0;
        const std::vector<float> s = Samples(r.audio, frequency);
        EXPECT_EQ(frequency, 24000);
        // Samples over frequency is the length: 48000 samples at 24000 Hz are 2 s. The wide limits
        // leave room for the voices to differ.
        const double seconds = static_cast<double>(s.size()) / frequency;
        EXPECT_GT(seconds, 1.5) << row.text;   // about 8 words
        EXPECT_LT(seconds, 8.0) << row.text;
        EXPECT_GT(Rms(s), 0.02) << row.text;   // speech, not silence
    }
}

TEST_F(SpeechService_, ProsodyRateAndPitchAreHonoured) {
    const std::string token = Token();
    const std::string text = "Brace for impact, keep your head down.";
    int f = 0;
    const auto normal = Samples(Say(text, VoiceName::enUSGuyNeural, token).audio, f);
    // A rate of +100% is double speed, so about half the samples are expected; being 1.5 times
    // shorter is enough, since pauses need not scale exactly.
    const auto fast = Samples(Say(text, VoiceName::enUSGuyNeural, token, 0, 100).audio, f);
    // A rate of -40% is 0.6 of the speed, about 1.67 times the length; 1.3 times is demanded.
    const auto slow = Samples(Say(text, VoiceName::enUSGuyNeural, token, 0, -40).audio, f);
    EXPECT_LT(fast.size() * 1.5, normal.size());
    EXPECT_GT(slow.size(), normal.size() * 1.3);
    const auto high = Samples(Say(text, VoiceName::enUSGuyNeural, token, 80, 0).audio, f);
    const auto low = Samples(Say(text, VoiceName::enUSGuyNeural, token, -80, 0).audio, f);
    // Compares the two voices with each other rather than with fixed frequencies, so the test
    // doesn't depend on the natural pitch of the speaker.
    EXPECT_GT(MedianPitch(high, f), MedianPitch(low, f) * 1.2)
        << MedianPitch(high, f) << " Hz against " << MedianPitch(low, f) << " Hz";
}

TEST_F(SpeechService_, OtherFormatsAreTheirRates) {
    const std::string token = Token();
    Synthesize::Result r = Say("Hello", VoiceName::enUSJessaNeural, token, 0, 0, AudioOutputFormat::Riff16Khz16BitMonoPcm);
    int f = 0;
    EXPECT_FALSE(Samples(r.audio, f).empty());
    EXPECT_EQ(f, 16000);
    // Raw output has no header, so the samples can't go through Samples() and the bytes are looked
    // at directly.
    r = Say("Hello", VoiceName::enUSJessaNeural, token, 0, 0, AudioOutputFormat::Raw16Khz16BitMonoPcm);
    ASSERT_TRUE(r.Succeeded()) << r.error;
    // With a start position of 0, rfind looks at the beginning only, so this says that the answer
    // does not start with a RIFF tag.
    EXPECT_NE(r.audio.rfind("RIFF", 0), 0u);
    // A 16-bit sample takes two bytes, so an odd size would mean half a sample.
    EXPECT_EQ(r.audio.size() % 2, 0u);
    // The client can ask for MP3, but this local service refuses it with 400.
    r = Say("Hello", VoiceName::enUSJessaNeural, token, 0, 0, AudioOutputFormat::Audio16Khz32KBitRateMonoMp3);
    EXPECT_EQ(r.status, 400);
}

TEST_F(SpeechService_, RefusalsCarryTheServiceStatus) {
    const std::string token = Token();
    const std::string ssml = Synthesize::GenerateSsml(
        "en-US", "Female", Synthesize::ConvertVoiceNametoString(VoiceName::enUSJessaNeural), "Hello", 0, 0);
    // The headers of a request that is accepted; the rows below replace one of them at a time.
    const engine::HttpClient::Fields good{{"Content-Type", "application/ssml+xml"},
                                          {"X-Microsoft-OutputFormat", "riff-24khz-16bit-mono-pcm"},
                                          {"Authorization", "Bearer " + token}};
    // Returns a copy of the good headers with one value replaced. A name that is not among them
    // changes nothing, so it must be spelled exactly as above.
    auto with = [&](const char* name, const std::string& value) {
        engine::HttpClient::Fields h = good;
        for (auto& [n, v] : h)
            if (n == name) v = value;
        return h;
    };
    // The first row shows that the base request passes. The others differ from it in a single
    // header or in the body, so the status can be put down to that one change.
    const struct {
        const char* what;
        engine::HttpClient::Fields headers;
        std::string body;
        long status;
    } table[] = {
        {"the good request", good, ssml, 200},
        {"no token", with("Authorization", "Bearer "), ssml, 401},
        {"an unknown token", with("Authorization", "Bearer " + std::string(64, 'a')), ssml, 401},
        {"the key instead of a token", with("Authorization", key), ssml, 401},
        {"another content type", with("Content-Type", "text/plain"), ssml, 415},
        {"an unknown format", with("X-Microsoft-OutputFormat", "riff-44khz-pcm"), ssml, 400},
        {"bad SSML", good, "<speak><voice name=\"x\">unclosed", 400},
        {"not SSML", good, "<html/>", 400},
        {"an unknown voice", good,
         Synthesize::GenerateSsml("en-US", "Female", "Microsoft Server Speech Text to Speech Voice (xx-XX, Nobody)",
                                  "Hello", 0, 0),
         400},
        {"an empty text", good,
         Synthesize::GenerateSsml("en-US", "Female", Synthesize::ConvertVoiceNametoString(VoiceName::enUSJessaNeural),
                                  "  ", 0, 0),
         400},
        {"an oversized text", good,
         Synthesize::GenerateSsml("en-US", "Female", Synthesize::ConvertVoiceNametoString(VoiceName::enUSJessaNeural),
                                  std::string(401, 'a'), 0, 0),
         400},
        {"a rate that is not a percent", good,
         "<speak version=\"1.0\" xml:lang=\"en-US\"><voice name=\"en-US-JessaNeural\"><prosody rate=\"fast!\" "
         "pitch=\"0%\">Hi</prosody></voice></speak>",
         400},
    };
    for (const auto& row : table) {
        const auto r = Post("/cognitiveservices/v1", row.headers, row.body);
        // A plain expectation, so that one wrong status doesn't hide the rows after it.
        EXPECT_EQ(r.status, row.status) << row.what;
    }
    // A wrong key and an absent key get the same 401, while an unknown path gets 404.
    EXPECT_EQ(Post("/sts/v1.0/issueToken", {{"Ocp-Apim-Subscription-Key", "wrong"}}, "").status, 401);
    EXPECT_EQ(Post("/sts/v1.0/issueToken", {}, "").status, 401);
    EXPECT_EQ(Post("/nowhere", {}, "").status, 404);
    // The service is still there after all of it.
    EXPECT_TRUE(Say("Still here", VoiceName::enUSJessaNeural, token).Succeeded());
}

TEST_F(SpeechService_, AWrongKeyIsRefusedAndFailsTheAuthentication) {
    Authentication auth;
    auto token = auth.Authenticate(Base() + "/sts/v1.0/issueToken", "not-the-key");
    // The refusal travels through the future: Authenticate itself returns normally and the
    // exception appears at get().
    EXPECT_THROW(token.get(), std::runtime_error);
    // A failed authentication leaves the stored token empty, not half filled.
    EXPECT_EQ(auth.GetAccessToken(), "");
}

TEST_F(SpeechService_, VoiceListIsParsedAndFiltered) {
    ostrane::AzureVoicesList list;
    // The key is there right after construction, taken from the settings that SetUp made.
    EXPECT_EQ(list.speechServiceAPIKey, key);
    ASSERT_TRUE(list.GetVoicesList().get());
    const std::vector<std::string> lines = list.voicesList();
    const std::vector<std::string> expected{"en-US/F/Jessa",   "en-US/F/Jenny", "en-US/M/Guy",   "it-IT/F/Isabella",
                                            "it-IT/M/Diego", "de-DE/F/Katja", "de-DE/M/Conrad"};
    EXPECT_EQ(lines, expected);   // no standard it-IT voice, no en-GB, no fr-FR
    // Voices are looked up by the same locale/gender/name line that the list shows; an unknown
    // line gives a null pointer.
    const auto* isabella = list.GetVoice("it-IT/F/Isabella");
    ASSERT_NE(isabella, nullptr);
    EXPECT_EQ(isabella->Name, "Microsoft Server Speech Text to Speech Voice (it-IT, IsabellaNeural)");
    EXPECT_EQ(isabella->Locale, "it-IT");
    EXPECT_EQ(list.GetVoice("it-IT/F/Nobody"), nullptr);

    // Replaces the key after a successful download, so the second one fails while the list is
    // already filled.
    list.speechServiceAPIKey = "wrong";
    EXPECT_FALSE(list.GetVoicesList().get());
    EXPECT_EQ(list.voicesList(), expected);   // a failed download keeps the voices
}

TEST_F(SpeechService_, BrokenVoiceListsKeepTheVoices) {
    ostrane::AzureVoicesList list;
    // One voice of the three stays: Cosimo is dropped for being Standard, and Denise for the
    // locale fr-FR.
    ASSERT_TRUE(list.ManageList(R"([{"Locale":"it-IT","Gender":"Female","DisplayName":"Elsa","VoiceType":"Neural"},
                                    {"Locale":"it-IT","Gender":"Male","DisplayName":"Cosimo","VoiceType":"Standard"},
                                    {"Locale":"fr-FR","Gender":"Female","DisplayName":"Denise","VoiceType":"Neural"}])"));
    EXPECT_EQ(list.voicesList(), (std::vector<std::string>{"it-IT/F/Elsa"}));
    // Covers empty input, an unclosed object, an object instead of an array, elements that are not
    // objects, null and a stray bracket.
    for (const char* bad : {"", "{", "{\"a\":1}", "[1, 2]", "null", "]"}) {
        EXPECT_FALSE(list.ManageList(bad)) << bad;
        // Checked after each bad input, because a parser that cleared the list before it failed
        // would lose Elsa.
        EXPECT_EQ(list.voicesList(), (std::vector<std::string>{"it-IT/F/Elsa"})) << bad;
    }
}
