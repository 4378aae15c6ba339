/*
 * Answers three HTTP endpoints: one trades the subscription key for a temporary token, one turns
 * SSML into audio for the holder of a token, and one lists the voices for either credential.
 * Handle picks the endpoint by path and method. The token table is shared between request threads
 * and is touched under the mutex. A single voice table feeds both the list and the lookup from a
 * requested voice to an espeak-ng voice.
 */
#include "app/speech/SpeechService.h"

#include <algorithm>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "app/speech/SsmlDocument.h"
#include "engine/core/Log.h"
#include "engine/crypto/Crypto.h"

namespace {

struct Voice {
    const char* locale;
    const char* speaker;      // the part after the locale in the full name
    const char* shortName;
    const char* displayName;
    const char* gender;
    const char* voiceType;    // "Neural" or "Standard"
    const char* espeak;       // espeak-ng voice
};

// The list sent to clients and the voice lookup both read this table, so a new row appears in both
// at once. The espeak column must hold a name espeak-ng knows, or Speak fails and the client gets
// a 500.
constexpr Voice kVoices[] = {
    {"en-US", "JessaNeural", "en-US-JessaNeural", "Jessa", "Female", "Neural", "en-us"},
    {"en-US", "JennyNeural", "en-US-JennyNeural", "Jenny", "Female", "Neural", "en-us"},
    {"en-US", "GuyNeural", "en-US-GuyNeural", "Guy", "Male", "Neural", "en-us"},
    {"en-US", "ZiraRUS", "en-US-ZiraRUS", "Zira", "Female", "Standard", "en-us"},
    {"en-GB", "LibbyNeural", "en-GB-LibbyNeural", "Libby", "Female", "Neural", "en-gb"},
    {"it-IT", "IsabellaNeural", "it-IT-IsabellaNeural", "Isabella", "Female", "Neural", "it"},
    {"it-IT", "DiegoNeural", "it-IT-DiegoNeural", "Diego", "Male", "Neural", "it"},
    {"it-IT", "Cosimo, Apollo", "it-IT-Cosimo-Apollo", "Cosimo", "Male", "Standard", "it"},
    {"de-DE", "KatjaNeural", "de-DE-KatjaNeural", "Katja", "Female", "Neural", "de"},
    {"de-DE", "ConradNeural", "de-DE-ConradNeural", "Conrad", "Male", "Neural", "de"},
    {"fr-FR", "DeniseNeural", "fr-FR-DeniseNeural", "Denise", "Female", "Neural", "fr"},
};

std::string FullName(const Voice& v) {
    // The speaker part may contain a comma itself: the Cosimo row ends in "(it-IT, Cosimo,
    // Apollo)", which its short name writes with hyphens.
    return std::string("Microsoft Server Speech Text to Speech Voice (") + v.locale + ", " + v.speaker + ")";
}

HttpReply Error(int status, const std::string& text) {
    HttpReply r;
    r.status = status;
    r.body = text;
    return r;
}

std::size_t Utf8Length(const std::string& s) {
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which gives one per
    // character: "perché" has 7 bytes and counts as 6.
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void Put32(std::string& out, std::uint32_t v) {
    // Lowest byte first, as WAV requires whatever the machine's own order: 48036 (0xBBA4) is
    // written as A4 BB 00 00.
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

} // namespace

SpeechService::SpeechService(std::string key, std::size_t maxTextCharacters)
    : key(std::move(key)), maxTextCharacters(maxTextCharacters) {}

HttpReply SpeechService::Handle(const HttpRequest& request) {
    if (request.path == "/sts/v1.0/issueToken" && request.method == "POST") return IssueToken(request);
    if (request.path == "/cognitiveservices/v1" && request.method == "POST") return Synthesize(request);
    if (request.path == "/cognitiveservices/voices/list" && request.method == "GET") return VoicesList(request);
    // A known path with the wrong method ends here too.
    return Error(404, "Not Found");
}

bool SpeechService::KeyMatches(const std::string& candidate) const {
    if (key.empty() || candidate.size() != key.size()) return false;
    unsigned char diff = 0;
    // Differences are gathered over the full length with no early exit, so the time taken does not
    // show where the first wrong byte is. An empty configured key matches nothing.
    for (std::size_t i = 0; i < key.size(); ++i) diff |= static_cast<unsigned char>(key[i] ^ candidate[i]);
    return diff == 0;
}

bool SpeechService::TokenValid(const std::string& authorization) const {
    static const std::string bearer = "Bearer ";
    if (authorization.rfind(bearer, 0) != 0) return false;
    const std::string token = authorization.substr(bearer.size());
    std::lock_guard lock(mutex);
    const auto it = tokens.find(token);
    if (it == tokens.end()) return false;
    // An expired token is removed as soon as it is presented; the others wait for the sweep in
    // IssueToken.
    if (it->second < std::chrono::steady_clock::now()) {
        tokens.erase(it);
        return false;
    }
    return true;
}

HttpReply SpeechService::IssueToken(const HttpRequest& request) {
    if (!KeyMatches(request.Header("Ocp-Apim-Subscription-Key")))
        return Error(401, "Access denied due to invalid subscription key or wrong API endpoint.");
    const std::string token = engine::Crypto::ToHex(engine::Crypto::RandomBytes(32));
    const auto now = std::chrono::steady_clock::now();
    {
        // The lock covers just the table; the random bytes are drawn before it.
        std::lock_guard lock(mutex);
        std::erase_if(tokens, [now](const auto& t) { return t.second < now; });
        // Making room before the insert keeps the table at 10000 entries or fewer.
        if (tokens.size() >= 10000) tokens.erase(tokens.begin());
        tokens.emplace(token, now + tokenLifetime);
    }
    HttpReply r;
    r.body = token;
    return r;
}

HttpReply SpeechService::Synthesize(const HttpRequest& request) {
    // The checks run from cheap to costly, with the token first, so a refused request never
    // reaches the parser or the engine, which serves one synthesis at a time.
    if (!TokenValid(request.Header("Authorization"))) return Error(401, "Unauthorized");
    const std::string type = request.Header("Content-Type");
    // A prefix match, so parameters after the type, such as a charset, are accepted.
    if (type.rfind(ssmlContentType, 0) != 0) return Error(415, "Unsupported Media Type");
    int rate = 0;
    bool riff = false;
    if (!ParseFormat(request.Header("X-Microsoft-OutputFormat"), rate, riff))
        return Error(400, "Unsupported output format");
    std::string why;
    const auto ssml = SsmlDocument::Parse(request.body, why);
    if (!ssml) return Error(400, why);
    bool male = false;
    const std::string language = EspeakLanguageOf(ssml->voiceName, male);
    if (language.empty()) return Error(400, "Unsupported voice");
    const bool onlyBlanks = ssml->text.find_first_not_of(" \t\r\n") == std::string::npos;
    if (onlyBlanks) return Error(400, "The text is empty");
    // The limit counts characters, not bytes, so accented text is not cut short by its encoding.
    if (Utf8Length(ssml->text) > maxTextCharacters) return Error(400, "The text is too long");
    const auto pcm = synthesizer.Speak(ssml->text, language, male, ssml->rate, ssml->pitch, rate);
    if (!pcm) return Error(500, "Synthesis failed");
    HttpReply r;
    if (riff) {
        r.body = Riff(*pcm, rate);
        r.contentType = "audio/x-wav";
    } else {
        // Raw formats carry no header: the body is the samples' memory, two bytes each, in the
        // machine's byte order.
        r.body.assign(reinterpret_cast<const char*>(pcm->data()), pcm->size() * 2);
        r.contentType = "audio/basic";
    }
    return r;
}

HttpReply SpeechService::VoicesList(const HttpRequest& request) const {
    const bool keyOk = KeyMatches(request.Header("Ocp-Apim-Subscription-Key"));
    // The token is looked up just when the key does not match, which spares the lock for key
    // holders.
    const bool tokenOk = !keyOk && TokenValid(request.Header("Authorization"));
    if (!keyOk && !tokenOk) return Error(401, "Access denied due to invalid subscription key or wrong API endpoint.");
    HttpReply r;
    r.body = VoicesJson();
    r.contentType = "application/json; charset=utf-8";
    return r;
}

std::string SpeechService::VoicesJson() {
    nlohmann::json list = nlohmann::json::array();
    for (const Voice& v : kVoices) {
        // nlohmann turns a list of pairs that each start with a string into an object, so each
        // voice becomes one JSON object.
        list.push_back({{"Name", FullName(v)},
                        {"DisplayName", v.displayName},
                        {"LocalName", v.displayName},
                        {"ShortName", v.shortName},
                        {"Gender", v.gender},
                        {"Locale", v.locale},
                        {"LocaleName", v.locale},
                        {"SampleRateHertz", "24000"},
                        {"VoiceType", v.voiceType},
                        {"Status", "GA"},
                        {"WordsPerMinute", "160"}});
    }
    return list.dump();
}

std::string SpeechService::EspeakLanguageOf(const std::string& voiceName, bool& male) {
    for (const Voice& v : kVoices) {
        // Accepts the full or the short name, matching case exactly. "it-IT-DiegoNeural" gives
        // "it" with male set to true; an unknown name gives an empty string and leaves male as it
        // was.
        if (voiceName == FullName(v) || voiceName == v.shortName) {
            male = std::string(v.gender) == "Male";
            return v.espeak;
        }
    }
    return "";
}

bool SpeechService::ParseFormat(const std::string& format, int& sampleRate, bool& riff) {
    static const struct {
        const char* name;
        int rate;
        bool riff;
    } formats[] = {
        {"riff-8khz-16bit-mono-pcm", 8000, true},   {"riff-16khz-16bit-mono-pcm", 16000, true},
        {"riff-24khz-16bit-mono-pcm", 24000, true}, {"riff-48khz-16bit-mono-pcm", 48000, true},
        {"raw-8khz-16bit-mono-pcm", 8000, false},   {"raw-16khz-16bit-mono-pcm", 16000, false},
        {"raw-24khz-16bit-mono-pcm", 24000, false}, {"raw-48khz-16bit-mono-pcm", 48000, false},
    };
    // The name must match exactly; on failure both output parameters stay unchanged.
    for (const auto& f : formats)
        if (format == f.name) {
            sampleRate = f.rate;
            riff = f.riff;
            return true;
        }
    return false;
}

std::string SpeechService::Riff(const std::vector<std::int16_t>& pcm, int sampleRate) {
    const auto dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // The RIFF size leaves out its own 8-byte prefix, hence 36 and not 44. One second at 24 kHz
    // has 24000 samples and 48000 data bytes, so this field is 48036 and the whole body is 48044
    // bytes.
    Put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    // The format chunk follows in its fixed order: length 16, PCM, one channel, sample rate, bytes
    // per second, bytes per frame, bits per sample. Mono 16-bit makes a frame 2 bytes, so the byte
    // rate is twice the sample rate.
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, 1);
    Put32(out, static_cast<std::uint32_t>(sampleRate));
    Put32(out, static_cast<std::uint32_t>(sampleRate) * 2);
    Put16(out, 2);
    Put16(out, 16);
    out += "data";
    Put32(out, dataBytes);
    // The cast keeps the two's complement bits, so -2 becomes 0xFFFE and is written as FE FF.
    for (const std::int16_t s : pcm) Put16(out, static_cast<std::uint16_t>(s));
    return out;
}
