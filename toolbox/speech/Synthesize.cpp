/*
 * Builds a speech request and sends it in the background. Speak gathers the headers and the SSML
 * body from the InputOptions on the calling thread, then a worker sends them and delivers a Result
 * through a future. A table of locale and speaker pairs turns a VoiceName into the full name the
 * service expects, and GetVoiceLocale cuts the locale back out of such a name. Values supplied by
 * the caller pass through EscapeXml before they enter the document.
 */
#include "toolbox/speech/Synthesize.h"

#include "engine/core/Log.h"
#include "toolbox/speech/SpeechSettings.h"

namespace CognitiveServicesTTS {

namespace {

struct VoiceEntry {
    const char* locale;
    const char* speaker;
};

// In VoiceName order.
constexpr VoiceEntry kVoices[] = {
    {"en-AU", "Catherine"},     {"en-AU", "HayleyRUS"},       {"en-CA", "Linda"},
    {"en-CA", "LiamNeural"},    {"en-CA", "HeatherRUS"},      {"en-GB", "Susan, Apollo"},
    {"en-GB", "HazelRUS"},      {"en-GB", "George, Apollo"},  {"en-GB", "LibbyNeural"},
    {"en-IE", "Sean"},          {"en-IN", "Heera, Apollo"},   {"en-IN", "PriyaRUS"},
    {"en-IN", "Ravi, Apollo"},  {"en-US", "ZiraRUS"},         {"en-US", "JessaRUS"},
    {"en-US", "JessaNeural"},   {"en-US", "JennyNeural"},     {"en-US", "BenjaminRUS"},
    {"en-US", "GuyNeural"},     {"en-US", "EricNeural"},      {"de-AT", "Michael"},
    {"de-CH", "Karsten"},       {"de-DE", "Hedda"},           {"de-DE", "HeddaRUS"},
    {"de-DE", "Stefan, Apollo"}, {"de-DE", "KatjaNeural"},    {"de-AT", "JonasNeural"},
    {"de-DE", "ConradNeural"},  {"de-AT", "IngridNeural"},    {"de-CH", "LeniNeural"},
    {"it-IT", "IsabellaNeural"}, {"en-US", "JacobNeural"},    {"de-DE", "ElkeNeural"},
    {"de-DE", "KlarissaNeural"}, {"de-DE", "LouisaNeural"},   {"de-DE", "MajaNeural"},
    {"de-DE", "TanjaNeural"},   {"de-DE", "ChristophNeural"}, {"de-DE", "KasperNeural"},
    {"de-DE", "KillianNeural"}, {"de-DE", "KlausNeural"},     {"de-DE", "RalfNeural"},
};
// The enum value is the row index, so a new voice needs its row at the same position. This check
// catches a changed row count but not rows in the wrong order.
static_assert(std::size(kVoices) == 42);

} // namespace

// The application id, client id and product name are fetched from SpeechSettings at each call,
// while the authorization value is sent exactly as the caller filled it in.
Synthesize::Headers Synthesize::InputOptions::GetHeaders() const {
    return {
        {"Content-Type", "application/ssml+xml"},
        {"X-Microsoft-OutputFormat", OutputFormatHeader(OutputFormat)},
        {"Authorization", AuthorizationToken},
        {"X-Search-AppId", ostrane::SpeechSettings::AppId()},
        {"X-Search-ClientID", ostrane::SpeechSettings::ClientId()},
        {"User-Agent", ostrane::SpeechSettings::UserAgent()},
    };
}

// The timeouts are taken once, here; a later change of those settings does not reach an existing
// Synthesize.
Synthesize::Synthesize() : client(ostrane::SpeechSettings::Client()) {}

// A value without a case of its own yields the 16 kHz RIFF PCM name, so the format header is not
// left empty.
const char* Synthesize::OutputFormatHeader(AudioOutputFormat format) {
    switch (format) {
    case AudioOutputFormat::Raw8Khz8BitMonoMULaw: return "raw-8khz-8bit-mono-mulaw";
    case AudioOutputFormat::Raw16Khz16BitMonoPcm: return "raw-16khz-16bit-mono-pcm";
    case AudioOutputFormat::Riff8Khz8BitMonoMULaw: return "riff-8khz-8bit-mono-mulaw";
    case AudioOutputFormat::Riff16Khz16BitMonoPcm: return "riff-16khz-16bit-mono-pcm";
    case AudioOutputFormat::Ssml16Khz16BitMonoSilk: return "ssml-16khz-16bit-mono-silk";
    case AudioOutputFormat::Raw16Khz16BitMonoTrueSilk: return "raw-16khz-16bit-mono-truesilk";
    case AudioOutputFormat::Ssml16Khz16BitMonoTts: return "ssml-16khz-16bit-mono-tts";
    case AudioOutputFormat::Audio16Khz128KBitRateMonoMp3: return "audio-16khz-128kbitrate-mono-mp3";
    case AudioOutputFormat::Audio16Khz64KBitRateMonoMp3: return "audio-16khz-64kbitrate-mono-mp3";
    case AudioOutputFormat::Audio16Khz32KBitRateMonoMp3: return "audio-16khz-32kbitrate-mono-mp3";
    case AudioOutputFormat::Audio16Khz16KbpsMonoSiren: return "audio-16khz-16kbps-mono-siren";
    case AudioOutputFormat::Riff16Khz16KbpsMonoSiren: return "riff-16khz-16kbps-mono-siren";
    case AudioOutputFormat::Raw24Khz16BitMonoPcm: return "raw-24khz-16bit-mono-pcm";
    case AudioOutputFormat::Riff24Khz16BitMonoPcm: return "riff-24khz-16bit-mono-pcm";
    case AudioOutputFormat::Audio24Khz48KBitRateMonoMp3: return "audio-24khz-48kbitrate-mono-mp3";
    case AudioOutputFormat::Audio24Khz96KBitRateMonoMp3: return "audio-24khz-96kbitrate-mono-mp3";
    case AudioOutputFormat::Audio24Khz160KBitRateMonoMp3: return "audio-24khz-160kbitrate-mono-mp3";
    default: return "riff-16khz-16bit-mono-pcm";   // also Raw24Khz16BitMonoTrueSilk
    }
}

// Row 0 gives "Microsoft Server Speech Text to Speech Voice (en-AU, Catherine)". The range check
// comes first because an enum cast from a stored number can hold a value with no row.
std::string Synthesize::ConvertVoiceNametoString(VoiceName voicename) {
    const auto i = static_cast<std::int32_t>(voicename);
    const VoiceEntry& v = (i >= 0 && i < static_cast<std::int32_t>(std::size(kVoices)))
                              ? kVoices[i]
                              : kVoices[static_cast<int>(VoiceName::enUSJessaNeural)];
    return std::string(voiceNamePrefix) + v.locale + ", " + v.speaker + ")";
}

std::string Synthesize::GetVoiceLocale(VoiceName voicename) { return GetVoiceLocale(ConvertVoiceNametoString(voicename)); }

// voiceNamePrefix is 46 characters long, so a five-letter locale fills indexes 46 to 50 and the
// name needs at least 51 characters. A shorter one, such as "en-US-JennyNeural", gives an empty
// string. Changing the prefix means changing these numbers too.
std::string Synthesize::GetVoiceLocale(const std::string& fullName) {
    return fullName.size() >= 51 ? fullName.substr(46, 5) : std::string();
}

// Works in one pass over the input, so the ampersands it adds are not escaped again: "a<b" becomes
// "a&lt;b". Text that is already escaped is escaped a second time. A double quote matters just in
// attributes, which GenerateSsml encloses in double quotes.
std::string Synthesize::EscapeXml(const std::string& text, bool attribute) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"':
            if (attribute) out += "&quot;";
            else out += c;
            break;
        default: out += c;
        }
    }
    return out;
}

// Pitch comes before rate in the parameters but after it in the document; both are int, so the
// compiler will not notice swapped arguments. Tags inside text are escaped and reach the service
// as plain characters, not as markup.
std::string Synthesize::GenerateSsml(const std::string& locale, const std::string& gender,
                                     const std::string& voicename, const std::string& text, int pitchdelta,
                                     int rateDelta) {
    const std::string lang = EscapeXml(locale, true);
    return "<speak version=\"1.0\" xml:lang=\"" + lang + "\" xmlns=\"" + ssmlNamespace + "\">" +
           "<voice xml:lang=\"" + lang + "\" xml:gender=\"" + EscapeXml(gender, true) + "\" name=\"" +
           EscapeXml(voicename, true) + "\" xmlns=\"\">" + "<prosody rate=\"" + std::to_string(rateDelta) +
           "%\" pitch=\"" + std::to_string(pitchdelta) + "%\">" + EscapeXml(text, false) +
           "</prosody></voice></speak>";
}

// The request is complete before the worker starts, so the caller may change or destroy
// inputOptions as soon as this returns. Keep the returned future: one from std::async waits in its
// destructor, so dropping it would block the caller until the exchange ends.
std::future<Synthesize::Result> Synthesize::Speak(std::shared_ptr<std::atomic<bool>> cancel,
                                                  const InputOptions& inputOptions) {
    engine::HttpClient::Request request;
    request.method = "POST";
    request.url = inputOptions.RequestUri;
    request.headers = inputOptions.GetHeaders();
    request.body = GenerateSsml(inputOptions.Locale, inputOptions.VoiceType == Gender::Male ? "Male" : "Female",
                                inputOptions.VoiceName, inputOptions.Text, inputOptions.PitchDelta,
                                inputOptions.RateDelta);
    // The worker holds its own copy of client, so this Synthesize may be destroyed while the
    // request runs. It also shares ownership of cancel, which keeps the flag behind the raw
    // pointer alive; without a flag, Send gets null. The async policy starts the work at once
    // instead of waiting for get().
    return std::async(std::launch::async, [client = client, request = std::move(request), cancel = std::move(cancel)] {
        engine::HttpClient::Response r = client.Send(request, cancel.get());
        engine::Log::Info(std::string("Response status code: [") + engine::HttpClient::StatusName(r.status) + "]");
        // An error reported by the client travels in the Result, so callers check Succeeded()
        // before using audio.
        return Result{r.status, std::move(r.error), std::move(r.body)};
    });
}

} // namespace CognitiveServicesTTS
