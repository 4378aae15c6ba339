#pragma once
// ---------------------------------------------------------------------------
// SsmlDocument: what the local speech service reads from a synthesis
// request's SSML body: the speak element's language, the first voice (its
// name, language and gender), the prosody rate and pitch around the text
// (percent changes: "10%", "+10%", "-20%"; "default" or absent is 0), and
// the text itself (every text inside the voice, entities decoded).
// ---------------------------------------------------------------------------
#include <optional>
#include <string>

class SsmlDocument {
public:
    std::string language;     // speak xml:lang
    std::string voiceName;
    std::string voiceLanguage;
    std::string gender;       // "Male", "Female" or ""
    int rate = 0;             // percent
    int pitch = 0;            // percent
    std::string text;

    // nullopt with the reason in error for a body that is not such a document.
    static std::optional<SsmlDocument> Parse(const std::string& body, std::string& error);
    // "+10%", "-5%", "0%", "default" to percent; nullopt for anything else.
    static std::optional<int> Percent(const char* value);
};
