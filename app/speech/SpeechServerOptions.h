#pragma once
// ---------------------------------------------------------------------------
// SpeechServerOptions: what one run of altuvo-speech-server does.
//
//   altuvo-speech-server serve [--settings FILE] [--bind ADDRESS] [--port P] [--key K]
//                              [--max-text CHARACTERS] [--threads N]
//   altuvo-speech-server --help
//
// Values come from the settings file's [speech_server] section (environment
// overrides ALTUVO_SPEECH_SERVER_<KEY>), then from the command line. The
// default settings file is settings/speech-server.ini of the content folder.
// The key is never printed.
// ---------------------------------------------------------------------------
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

class SpeechServerOptions {
public:
    enum class Command : int { Help = 0, Serve = 1 };

    Command command = Command::Help;
    std::string bindAddress = "127.0.0.1";
    int port = 8790;                  // 0 picks a free port
    std::string key;                  // the subscription key; required to serve
    std::size_t maxText = 3000;       // characters of one synthesis
    int threads = 4;

    static std::optional<SpeechServerOptions> Parse(int argc, const char* const* argv, std::string& error);
    static std::filesystem::path DefaultSettingsFile();
    static const char* Usage();

private:
    bool Apply(const std::string& name, const std::string& value, std::string& error);
};
