/*
 * Plays a timed text script as pointer, key and text input. Load turns the script into commands
 * sorted by time, and each PollInput first carries on gestures begun in earlier polls, then runs
 * the commands that have come due. A click, a key press or a drag spans several polls, with its
 * unfinished part kept in releasePending, keyUpPending and drag. Element names are looked up when
 * a command runs, not when it is parsed, so they follow the layout of that moment.
 */
#include "engine/input/ScriptedInput.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/DecimalText.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace engine {

namespace {

// Frame times are sums of floats; a command due at 1.0 must not wait a frame
// because sixty steps of 1/60 s add up to 0.99999.
constexpr double clockSlack = 1e-4;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The text is a view into the parsed line, so a token must not outlive the script; Parse copies
// what a Command keeps into strings.
struct Token {
    std::string_view text;
    std::size_t end = 0;   // offset just past the token in the line
};

std::vector<Token> Tokenize(std::string_view line) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        if (i >= line.size()) break;
        const std::size_t start = i;
        while (i < line.size() && !IsBlank(line[i])) ++i;
        out.push_back(Token{line.substr(start, i - start), i});
    }
    return out;
}

// Accepts a token only if all of it is one finite number: "+5" gives 5, while "5px" and an empty
// token give nothing. The leading plus is stepped over before parsing.
std::optional<double> Number(std::string_view s) {
    double v = 0.0;
    const char* first = s.data();
    if (!s.empty() && s.front() == '+') ++first;
    const auto [ptr, ec] = DecimalText::Parse(first, s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

void Malformed(int line, std::string_view why) {
    std::string msg = "ScriptedInput: line ";
    msg += std::to_string(line);
    msg += " skipped: ";
    msg += why;
    Log::Warning(msg);
}

} // namespace

// Case does not matter, and Key::None means the name is unknown, which Parse reports as a
// malformed line.
Key ScriptedInput::KeyFromName(std::string_view name) {
    std::string n(name);
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const std::pair<std::string_view, Key> table[] = {
        {"escape", Key::Escape}, {"back", Key::Escape}, {"return", Key::Return}, {"enter", Key::Return},
        {"backspace", Key::Backspace}, {"tab", Key::Tab}, {"space", Key::Space}, {"delete", Key::Delete},
        {"up", Key::UpArrow}, {"down", Key::DownArrow}, {"left", Key::LeftArrow}, {"right", Key::RightArrow},
        {"home", Key::Home}, {"end", Key::End},
    };
    for (const auto& [text, key] : table)
        if (n == text) return key;
    // Letters and digits rely on their Key values being consecutive: "c" is 97 + 2 = 99, Key::C,
    // and "7" is 48 + 7 = 55, Key::Alpha7.
    if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z') return static_cast<Key>(static_cast<int>(Key::A) + (n[0] - 'a'));
    if (n.size() == 1 && n[0] >= '0' && n[0] <= '9') return static_cast<Key>(static_cast<int>(Key::Alpha0) + (n[0] - '0'));
    return Key::None;
}

// A bad line is logged with its number and skipped, and the rest of the script still loads.
std::vector<ScriptedInput::Command> ScriptedInput::Parse(std::string_view script) {
    std::vector<Command> out;
    int lineNumber = 0;
    std::size_t pos = 0;
    while (pos <= script.size()) {
        // Without a further newline, find returns npos and the minimum turns it into the script's
        // end. The last line is then read as usual, and pos moves past the size, which ends the
        // loop.
        const std::size_t eol = std::min(script.find('\n', pos), script.size());
        const std::string_view line = script.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNumber;

        const std::vector<Token> t = Tokenize(line);
        if (t.empty() || t[0].text.front() == '#') continue;
        if (t[0].text == "clock") {   // read by Load
            if (t.size() != 2 || (t[1].text != "real" && t[1].text != "game")) Malformed(lineNumber, "clock takes real or game");
            continue;
        }
        if (t[0].text != "at") { Malformed(lineNumber, "expected \"at SECONDS COMMAND\""); continue; }
        if (t.size() < 3) { Malformed(lineNumber, "missing time or command"); continue; }
        const auto at = Number(t[1].text);
        if (!at || *at < 0.0) { Malformed(lineNumber, "time is not a number of seconds >= 0"); continue; }

        Command c;
        c.at = *at;
        c.line = lineNumber;
        const std::string_view cmd = t[2].text;
        // Counts the words after the command name: "at 2 drag @Knob 50 0 0.5" has seven tokens, so
        // argc is 4 and arg(0) is "@Knob".
        const std::size_t argc = t.size() - 3;
        auto arg = [&](std::size_t i) { return t[3 + i].text; };
        // A lone "@" is not a name, so a stored name is never empty; Target relies on that to tell
        // names from coordinates.
        auto isName = [&](std::size_t i) { return arg(i).size() > 1 && arg(i).front() == '@'; };
        // Reads numbers from argument `first` on; false when one is not a number.
        auto numbers = [&](std::size_t first, std::size_t count, float* dst) {
            for (std::size_t i = 0; i < count; ++i) {
                const auto v = Number(arg(first + i));
                if (!v) return false;
                dst[i] = static_cast<float>(*v);
            }
            return true;
        };

        bool ok = false;
        std::string why = "wrong arguments for \"" + std::string(cmd) + "\"";
        if (cmd == "press") {
            c.type = CommandType::Press;
            if (argc == 1 && isName(0)) { c.name = std::string(arg(0).substr(1)); ok = true; }
            else if (argc == 2) { float v[2] = {0.0f, 0.0f}; ok = numbers(0, 2, v); c.point = {v[0], v[1]}; }
        } else if (cmd == "move") {
            c.type = CommandType::Move;
            float v[2] = {0.0f, 0.0f};
            ok = argc == 2 && numbers(0, 2, v);
            if (ok) c.point = {v[0], v[1]};
        } else if (cmd == "release") {
            c.type = CommandType::Release;
            ok = argc == 0;
        } else if (cmd == "click") {
            c.type = CommandType::Click;
            ok = argc == 1 && isName(0);
            if (ok) c.name = std::string(arg(0).substr(1));
        } else if (cmd == "drag") {
            c.type = CommandType::Drag;
            float v[5] = {};
            // The argument count picks the form: a name, offset and duration make four, a start
            // point, offset and duration make five. The offset is relative to the start, not an
            // end position.
            if (argc == 4 && isName(0) && numbers(1, 3, v)) {
                c.name = std::string(arg(0).substr(1));
                c.delta = {v[0], v[1]};
                c.seconds = v[2];
                ok = true;
            } else if (argc == 5 && numbers(0, 5, v)) {
                c.point = {v[0], v[1]};
                c.delta = {v[2], v[3]};
                c.seconds = v[4];
                ok = true;
            }
            if (ok && c.seconds < 0.0f) { ok = false; why = "drag duration is negative"; }
        } else if (cmd == "key") {
            c.type = CommandType::KeyPress;
            ok = argc == 1 && (c.key = KeyFromName(arg(0))) != Key::None;
            if (argc == 1 && !ok) why = "unknown key \"" + std::string(arg(0)) + "\"";
        } else if (cmd == "text") {
            c.type = CommandType::Text;
            // Takes the raw rest of the line instead of the tokens, so runs of blanks inside the
            // text survive. One surrounding pair of quotes is removed, which lets a text begin or
            // end with blanks; there are no escape sequences.
            std::string_view rest = Trim(line.substr(t[2].end));
            if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') rest = rest.substr(1, rest.size() - 2);
            c.text = std::string(rest);
            ok = argc > 0;
        } else if (cmd == "screenshot") {
            c.type = CommandType::Screenshot;
            ok = argc == 1;
            if (ok) c.text = std::string(arg(0));
        } else if (cmd == "quit") {
            c.type = CommandType::Quit;
            ok = argc == 0;
        } else if (cmd == "focus") {
            c.type = CommandType::Focus;
            ok = argc == 1 && (arg(0) == "lost" || arg(0) == "gained");
            if (ok) c.text = std::string(arg(0));
            else why = "focus takes lost or gained";
        } else {
            why = "unknown command \"" + std::string(cmd) + "\"";
        }
        if (!ok) { Malformed(lineNumber, why); continue; }
        out.push_back(std::move(c));
    }
    // The stable sort keeps commands with equal times in script order, so a move and a press both
    // at 1.0 run as written.
    std::stable_sort(out.begin(), out.end(), [](const Command& a, const Command& b) { return a.at < b.at; });
    return out;
}

// Replaces the commands and drops unfinished gestures, so playback starts at the first command. A
// clock line applies to the whole script wherever it stands, and the last one wins; without one
// the clock stays as it was set.
void ScriptedInput::Load(std::string_view script) {
    commands = Parse(script);
    for (std::size_t pos = 0; pos < script.size();) {
        std::size_t eol = script.find('\n', pos);
        if (eol == std::string_view::npos) eol = script.size();
        const auto t = Tokenize(script.substr(pos, eol - pos));
        if (t.size() == 2 && t[0].text == "clock") unscaledClock = t[1].text == "real";
        pos = eol + 1;
    }
    next = 0;
    drag = Drag{};
    releasePending = false;
    keyUpPending.clear();
}

bool ScriptedInput::LoadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error("ScriptedInput: cannot read script " + file.string());
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    Load(text.str());
    return true;
}

// Pending releases and key-ups count as unfinished, so a script that ends in a click is not done
// until the button is up again.
bool ScriptedInput::Finished() const {
    return next >= commands.size() && !drag.running && !releasePending && keyUpPending.empty();
}

double ScriptedInput::Clock() const { return unscaledClock ? Time::realtimeSinceStartup : Time::time; }

void ScriptedInput::PollInput() {
    Input::BeginFrame(Time::frameCount);
    const double now = Clock();
    // Has to come before the new commands: a click started below would otherwise be released in
    // the same poll, and press and release would share a frame.
    ContinueGestures(now);
    while (next < commands.size() && commands[next].at <= now + clockSlack) Run(commands[next++], now);
}

void ScriptedInput::ContinueGestures(double now) {
    if (releasePending) {
        Input::SetMouseButton(0, false);
        releasePending = false;
    }
    for (Key k : keyUpPending) Input::SetKey(k, false);
    keyUpPending.clear();

    if (!drag.running) return;
    if (drag.releaseNext) {
        Input::SetMouseButton(0, false);
        drag = Drag{};
        return;
    }
    // A drag of 0.5 s with delta (100, 0) that started at 2.0 has elapsed 0.25 at time 2.25, so f
    // is 0.5 and the pointer is 50 pixels from the start. A duration of zero skips the division
    // and goes straight to the end.
    const double elapsed = now - drag.startTime;
    const float f = drag.seconds <= 0.0f ? 1.0f
                                         : static_cast<float>(std::clamp(elapsed / drag.seconds, 0.0, 1.0));
    Input::MoveMouse(drag.start + drag.delta * f);
    if (f >= 1.0f || elapsed + clockSlack >= drag.seconds) {
        // The clock slack can end the drag with f just under 1, so the pointer is put exactly on
        // the end point. The button goes up in the next poll, which leaves one frame with the
        // pointer held there.
        Input::MoveMouse(drag.start + drag.delta);
        drag.releaseNext = true;
    }
}

// Gives the command's own point when it has no name. A name that cannot be resolved, also because
// no resolver is set, is logged and gives nothing, and Run then drops the command.
std::optional<glm::vec2> ScriptedInput::Target(const Command& c) const {
    if (c.name.empty()) return c.point;
    std::optional<glm::vec2> p;
    if (resolveName) p = resolveName(c.name);
    if (!p) Log::Warning("ScriptedInput: line " + std::to_string(c.line) + ": no element named \"" + c.name +
                         "\" in the last GUI pass; command skipped");
    return p;
}

void ScriptedInput::Run(const Command& c, double now) {
    switch (c.type) {
    case CommandType::Press:
    case CommandType::Click:
    case CommandType::Drag: {
        const auto p = Target(c);
        if (!p) return;
        // A new press takes over from an older gesture; without this the old drag would go on
        // moving the pointer, or its release would end the new press.
        drag = Drag{};
        releasePending = false;
        // The move comes before the press because Input copies the current mouse position into
        // pressPosition when button 0 goes down.
        Input::MoveMouse(*p);
        Input::SetMouseButton(0, true);
        if (c.type == CommandType::Click) releasePending = true;
        if (c.type == CommandType::Drag) {
            drag.running = true;
            drag.start = *p;
            drag.delta = c.delta;
            drag.seconds = c.seconds;
            // Timed from the poll that ran the command, not from its scripted time, so a late
            // frame does not shorten the drag.
            drag.startTime = now;
        }
        break;
    }
    case CommandType::Move: Input::MoveMouse(c.point); break;
    case CommandType::Release:
        // Ends a running drag as well, which would otherwise keep moving the pointer after the
        // button is up.
        drag = Drag{};
        releasePending = false;
        Input::SetMouseButton(0, false);
        break;
    case CommandType::KeyPress:
        Input::SetKey(c.key, true);
        // The key goes up in the next poll, so it reads as held for this frame.
        keyUpPending.push_back(c.key);
        break;
    case CommandType::Text: Input::AddText(c.text); break;
    case CommandType::Screenshot:
        if (onScreenshot) onScreenshot(c.text);
        else Log::Warning("ScriptedInput: line " + std::to_string(c.line) + ": screenshots are not available in this run");
        break;
    case CommandType::Quit:
        // A callback replaces the default: Loop::quitRequested is set only when none is installed.
        if (onQuit) onQuit();
        else Loop::quitRequested = true;
        break;
    case CommandType::Focus: Loop::NotifyFocus(c.text == "gained"); break;
    }
}

} // namespace engine
