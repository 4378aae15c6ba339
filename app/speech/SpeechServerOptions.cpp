/*
 * Builds the options of one run in layers: member defaults, then the settings file and
 * environment, then the command line, each overriding the one before. Both outside sources go
 * through Apply, which checks a value's range before storing it, so they obey the same limits.
 * Parse returns nullopt with a message in error at the first problem.
 */
#include "app/speech/SpeechServerOptions.h"

#include <charconv>
#include <cstdlib>

#include "engine/core/Settings.h"

namespace {

bool Number(const std::string& text, long long low, long long high, long long& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be consumed, so "80x" fails although from_chars reads 80 from it.
    return ec == std::errc() && end == text.data() + text.size() && !text.empty() && out >= low && out <= high;
}

} // namespace

const char* SpeechServerOptions::Usage() {
    return "usage: altuvo-speech-server serve [--settings FILE] [--bind ADDRESS] [--port P] [--key K]\n"
           "                                  [--max-text CHARACTERS] [--threads N]\n"
           "       altuvo-speech-server --help\n";
}

std::filesystem::path SpeechServerOptions::DefaultSettingsFile() {
    const std::filesystem::path relative = std::filesystem::path("settings") / "speech-server.ini";
    // A non-empty variable wins without a check that the file exists; the build output below is
    // used just when its file is there.
    if (const char* content = std::getenv("ALTUVO_CONTENT_DIR"); content && *content) return content / relative;
    std::error_code ec;
    const std::filesystem::path built = std::filesystem::path(ALTUVO_CONTENT_OUT) / relative;
    if (std::filesystem::exists(built, ec)) return built;
    return std::filesystem::path(ALTUVO_SOURCE_DIR) / "content" / relative;
}

bool SpeechServerOptions::Apply(const std::string& name, const std::string& value, std::string& error) {
    long long n = 0;
    if (name == "bind") {
        // The comma operator stores the message and then returns false.
        if (value.empty()) return error = "bind: an address is needed", false;
        bindAddress = value;
    } else if (name == "port") {
        if (!Number(value, 0, 65535, n)) return error = "port: a number from 0 to 65535 is needed", false;
        port = static_cast<int>(n);
    } else if (name == "key") {
        key = value;
    } else if (name == "max_text") {
        if (!Number(value, 1, 100000, n)) return error = "max-text: a number from 1 to 100000 is needed", false;
        maxText = static_cast<std::size_t>(n);
    } else if (name == "threads") {
        if (!Number(value, 1, 64, n)) return error = "threads: a number from 1 to 64 is needed", false;
        threads = static_cast<int>(n);
    } else {
        return error = "unknown option --" + name, false;
    }
    return true;
}

std::optional<SpeechServerOptions> SpeechServerOptions::Parse(int argc, const char* const* argv, std::string& error) {
    SpeechServerOptions o;
    // Help is the default command, so these early returns need neither a settings file nor a key.
    if (argc < 2) return o;
    const std::string command = argv[1];
    if (command == "--help" || command == "help") return o;
    if (command != "serve") {
        error = "unknown command " + command;
        return std::nullopt;
    }
    o.command = Command::Serve;
    std::string settingsFile;
    // A first pass finds the settings file, since its values must be in place before the other
    // options override them. Names sit at even positions, and the last --settings wins.
    for (int i = 2; i + 1 < argc; i += 2)
        if (std::string(argv[i]) == "--settings") settingsFile = argv[i + 1];
    const std::filesystem::path file = settingsFile.empty() ? DefaultSettingsFile() : std::filesystem::path(settingsFile);
    // A missing default file is accepted; a file named on the command line must load.
    if (!engine::Settings::Load(file) && !settingsFile.empty()) {
        error = "cannot read the settings file " + file.string();
        return std::nullopt;
    }
    for (const char* k : {"bind", "port", "key", "max_text", "threads"}) {
        // A key set in neither place is skipped, which keeps the member's default instead of
        // applying an empty value.
        if (!engine::Settings::Has("speech_server", k) && !std::getenv(engine::Settings::EnvironmentName("speech_server", k).c_str()))
            continue;
        if (!o.Apply(k, engine::Settings::Get("speech_server", k), error)) {
            error = "settings [speech_server] " + error;
            return std::nullopt;
        }
    }
    for (int i = 2; i < argc; i += 2) {
        std::string name = argv[i];
        if (name.rfind("--", 0) != 0 || i + 1 >= argc) {
            error = "options come as --name VALUE pairs";
            return std::nullopt;
        }
        name = name.substr(2);
        if (name == "settings") continue;
        // Settings keys use an underscore, so the option is mapped to the spelling Apply knows.
        if (name == "max-text") name = "max_text";
        if (!o.Apply(name, argv[i + 1], error)) return std::nullopt;
    }
    // Checked last, when both sources have been applied; an empty --key overrides a key from the
    // file and is refused here.
    if (o.key.empty()) {
        error = "a subscription key is needed (--key or [speech_server] key)";
        return std::nullopt;
    }
    return o;
}
