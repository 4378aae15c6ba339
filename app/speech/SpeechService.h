#pragma once
// ---------------------------------------------------------------------------
// SpeechService: the local speech service's three exchanges, answered the
// way the cloud service answers them, with a real voice (libespeak-ng):
//
//   POST /sts/v1.0/issueToken          Ocp-Apim-Subscription-Key: KEY
//        -> 200, a token (text) valid for tokenLifetime; 401 for a wrong key
//   POST /cognitiveservices/v1         Authorization: Bearer TOKEN,
//        Content-Type: application/ssml+xml, X-Microsoft-OutputFormat: FORMAT
//        body: SSML (speak / voice / prosody rate and pitch)
//        -> 200 audio in FORMAT (riff-/raw- 8, 16, 24 or 48 kHz 16-bit mono PCM)
//           401 no or unknown token; 415 another content type; 400 bad SSML,
//           unknown voice, unsupported format, empty or oversized text
//   GET  /cognitiveservices/voices/list  Ocp-Apim-Subscription-Key: KEY (or a token)
//        -> 200 the voices as the service's JSON array; 401 otherwise
//
// Handle may run on several request threads at once. The key and the
// tokens are never logged.
// ---------------------------------------------------------------------------
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

#include "app/server/HttpRoute.h"
#include "app/speech/EspeakSynthesizer.h"

class SpeechService {
public:
    SpeechService(std::string key, std::size_t maxTextCharacters);

    HttpReply Handle(const HttpRequest& request);
    HttpReply IssueToken(const HttpRequest& request);
    HttpReply Synthesize(const HttpRequest& request);
    HttpReply VoicesList(const HttpRequest& request) const;

    // The voice list answered by VoicesList (a JSON array).
    static std::string VoicesJson();
    // The espeak voice of a service voice name (full or short), "" when unknown.
    static std::string EspeakLanguageOf(const std::string& voiceName, bool& male);
    // Sample rate and whether a RIFF header goes first; false when unsupported.
    static bool ParseFormat(const std::string& format, int& sampleRate, bool& riff);
    static std::string Riff(const std::vector<std::int16_t>& pcm, int sampleRate);

    std::chrono::seconds tokenLifetime{600};
    static constexpr const char* ssmlContentType = "application/ssml+xml";

private:
    bool KeyMatches(const std::string& candidate) const;
    bool TokenValid(const std::string& authorization) const;

    std::string key;
    std::size_t maxTextCharacters;
    EspeakSynthesizer synthesizer;
    mutable std::mutex mutex;
    mutable std::unordered_map<std::string, std::chrono::steady_clock::time_point> tokens;   // token -> expiry
};
