#pragma once
// ---------------------------------------------------------------------------
// ScriptedInput: input read from a script instead of a window, for tests,
// demos and screenshots (headless or in window mode). One command a line:
//
//   at SECONDS press X Y          button 0 goes down at (X, Y)
//   at SECONDS press @Name        ... at the centre of the named GUI element
//   at SECONDS move X Y           the pointer moves to (X, Y)
//   at SECONDS release            button 0 goes up where the pointer is
//   at SECONDS click @Name        press at the element's centre; release on the next frame
//   at SECONDS drag X Y DX DY S   press at (X, Y); on each later frame the pointer
//   at SECONDS drag @Name DX DY S moves evenly towards (X+DX, Y+DY), reaching it S
//                                 seconds after the press; release on the frame after
//   at SECONDS key escape         the key goes down; up on the next frame
//   at SECONDS text STRING        STRING (the rest of the line; "..." keeps blanks)
//                                 is typed, into the focused text field
//   at SECONDS screenshot FILE    the app's screenshot callback is asked for FILE
//   at SECONDS quit               the app's quit callback (default: Loop::quitRequested)
//   at SECONDS focus lost|gained  the application loses or regains the focus (Loop::NotifyFocus)
//   clock real | clock game       (a line of its own) times count real time, so a paused
//                                 game (time scale 0) still follows the script; default game
//
// Coordinates are GUI pixels (origin top left). SECONDS is game time
// (Time::time) unless unscaledClock is set. Blank lines and lines starting
// with '#' are skipped; a malformed line is logged with its line number and
// skipped. Commands run in the first frame whose clock has reached their
// time, in time order (file order among equal times). A new press, click or
// drag ends a drag still running (the pointer stays where it is).
// The key names are those of KeyFromName: escape, return, backspace, tab,
// space, delete, up, down, left, right, home, end, a-z, 0-9.
// ---------------------------------------------------------------------------
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/FrameService.h"
#include "engine/input/Key.h"

namespace engine {

class ScriptedInput : public FrameService {
public:
    enum class CommandType : int {
        Press = 0, Move = 1, Release = 2, Click = 3, Drag = 4,
        KeyPress = 5, Text = 6, Screenshot = 7, Quit = 8, Focus = 9,
    };

    struct Command {
        double at = 0.0;                       // seconds on the script clock
        CommandType type = CommandType::Move;
        glm::vec2 point{0.0f, 0.0f};           // press, move, drag start (when name is empty)
        std::string name;                      // @Name target without the '@'; "" for coordinates
        glm::vec2 delta{0.0f, 0.0f};           // drag movement, GUI pixels
        float seconds = 0.0f;                  // drag duration
        Key key = Key::None;
        std::string text;                      // typed text or screenshot file
        int line = 0;                          // 1-based line of the script
    };

    // The commands of a script, sorted by time; malformed lines are logged
    // and left out.
    static std::vector<Command> Parse(std::string_view script);
    static Key KeyFromName(std::string_view name);   // Key::None when unknown

    // Replaces the running script. LoadFile logs and returns false when the
    // file cannot be read.
    void Load(std::string_view script);
    bool LoadFile(const std::filesystem::path& file);

    void PollInput() override;

    // Every command has run and no gesture is still in progress.
    bool Finished() const;
    const std::vector<Command>& Commands() const { return commands; }

    // --- Hooks set by the GUI and the app ---------------------------------------
    // The centre of the element called `name` as drawn in the last GUI pass.
    std::function<std::optional<glm::vec2>(const std::string& name)> resolveName;
    std::function<void(const std::string& file)> onScreenshot;
    std::function<void()> onQuit;                 // empty: Loop::quitRequested = true

    bool unscaledClock = false;   // true: Time::realtimeSinceStartup, so a paused game still follows the script

private:
    struct Drag {
        bool running = false;
        bool releaseNext = false;   // end point reached; button goes up next frame
        glm::vec2 start{0.0f, 0.0f};
        glm::vec2 delta{0.0f, 0.0f};
        float seconds = 0.0f;
        double startTime = 0.0;
    };

    double Clock() const;
    void ContinueGestures(double now);
    void Run(const Command& c, double now);
    std::optional<glm::vec2> Target(const Command& c) const;

    std::vector<Command> commands;
    std::size_t next = 0;
    Drag drag;
    bool releasePending = false;   // a click's release, due next frame
    std::vector<Key> keyUpPending; // key presses whose release is due next frame
};

} // namespace engine
