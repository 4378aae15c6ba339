/*
 * Turns a synthesis request's SSML body into an SsmlDocument. Parse checks the structure from the
 * outside in (well-formed XML, a speak root, a voice directly below it) and stops at the first
 * failure with a reason in error. It then reads the attributes, passes rate and pitch through
 * Percent, and lets CollectText gather the words. Strings are copied out of the tinyxml2 tree,
 * which dies when Parse returns.
 */
#include "app/speech/SsmlDocument.h"

#include <tinyxml2.h>

#include <charconv>
#include <cstring>

namespace {

// Walks the tree depth first, so texts arrive in document order. Comments and other nodes that are
// neither text nor element are skipped. A space goes between runs, so "Hi,<break/>you" gives "Hi,
// you".
void CollectText(const tinyxml2::XMLNode* node, std::string& out) {
    for (const tinyxml2::XMLNode* c = node->FirstChild(); c != nullptr; c = c->NextSibling()) {
        if (const tinyxml2::XMLText* t = c->ToText()) {
            if (!out.empty() && out.back() != ' ') out += ' ';
            out += t->Value();
        } else if (c->ToElement() != nullptr) {
            CollectText(c, out);
        }
    }
}

// A missing attribute becomes "", because a std::string must not be assigned a null pointer.
const char* Attribute(const tinyxml2::XMLElement* e, const char* name) {
    const char* v = e->Attribute(name);
    return v ? v : "";
}

} // namespace

std::optional<int> SsmlDocument::Percent(const char* value) {
    if (value == nullptr || *value == '\0' || std::strcmp(value, "default") == 0 || std::strcmp(value, "medium") == 0)
        return 0;
    std::string_view v(value);
    if (v.size() < 2 || v.back() != '%') return std::nullopt;
    v.remove_suffix(1);
    // from_chars takes a minus but no plus, so the plus goes first: "+10%" becomes "10", then 10.
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    int n = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    // Trailing characters ("1.5%"), no digits ("+%") and a number too large for int all end here.
    if (ec != std::errc() || end != v.data() + v.size()) return std::nullopt;
    return n;
}

std::optional<SsmlDocument> SsmlDocument::Parse(const std::string& body, std::string& error) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(body.data(), body.size()) != tinyxml2::XML_SUCCESS) {
        error = "the SSML document is not well-formed XML";
        return std::nullopt;
    }
    const tinyxml2::XMLElement* speak = doc.RootElement();
    if (speak == nullptr || std::strcmp(speak->Name(), "speak") != 0) {
        error = "the SSML document has no speak element";
        return std::nullopt;
    }
    const tinyxml2::XMLElement* voice = speak->FirstChildElement("voice");
    if (voice == nullptr) {
        error = "the SSML document has no voice element";
        return std::nullopt;
    }
    SsmlDocument d;
    d.language = Attribute(speak, "xml:lang");
    d.voiceName = Attribute(voice, "name");
    d.voiceLanguage = Attribute(voice, "xml:lang");
    d.gender = Attribute(voice, "xml:gender");
    // Only a prosody directly inside the voice counts. Without one, rate and pitch keep their 0.
    if (const tinyxml2::XMLElement* prosody = voice->FirstChildElement("prosody")) {
        const auto rate = Percent(prosody->Attribute("rate"));
        const auto pitch = Percent(prosody->Attribute("pitch"));
        if (!rate || !pitch) {
            error = "the SSML prosody rate or pitch is not a percent change";
            return std::nullopt;
        }
        d.rate = *rate;
        d.pitch = *pitch;
    }
    // Starts at the voice, not the prosody, so text beside the prosody is kept too.
    CollectText(voice, d.text);
    return d;
}
