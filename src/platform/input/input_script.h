// Scripted input (--input FILE): a route of key presses, control clicks and touches
// played into a run at given loop times, so a headless run drives the game exactly as
// a player would.
//
// The file is JSON lines; each line has "t" (seconds of loop time since the run began,
// virtual in headless runs) and one action:
//   {"t": 0.0, "key": "Up", "down": true}             hold a key (SDL names, any case)
//   {"t": 3.5, "key": "Up", "down": false}            release it
//   {"t": 5.0, "click": "Canvas/Panel/PlayButton"}    press and release a control
//   {"t": 6.0, "press": "DriveCanvas/Controller Buttons/Nos"}
//   {"t": 7.0, "release": "DriveCanvas/Controller Buttons/Nos"}
//   {"t": 8.0, "touch": "began", "x": 640, "y": 360}  the first touch: "began" (x, y),
//   {"t": 8.1, "touch": "moved", "dx": 4, "dy": 0}    "moved" (dx, dy), "ended" or
//   {"t": 8.2, "touch": "ended"}                      "canceled"; with "finger": 1 (0-9)
//                                                     another finger, for two at once
//   {"t": 9.0, "pad": "A", "down": true}              hold a gamepad button (any case)
//   {"t": 9.5, "pad": "A", "down": false}             release it
//   {"t": 9.0, "axis": "RightTrigger", "value": 1}    set a gamepad axis: sticks -1..1,
//                                                     triggers 0..1; it stays until changed
//   {"t": 9.0, "gamepad": "disconnected"}            the pad is pulled out ("connected")
//   {"t": 9.0, "mouse": "down", "x": 10, "y": 20}     the mouse's first button: "down",
//                                                     "up", or "move" to (x, y)
//   {"t": 9.0, "pointer": "down", "x": 10, "y": 20}   press the interface at (x, y), as a
//                                                     click or first finger there does
//                                                     ("down", then "up")
//   {"t": 9.0, "focus": false}                        the window lost the keyboard (true:
//                                                     got it back)
//   {"t": 9.0, "screen": [1280, 720]}                 the interface's size in pixels
// A pad or axis line also counts a gamepad as connected from then on.
// Blank lines and lines starting with '#' are comments. Times never go back; lines with
// equal times run in file order in the same frame.
//
// Recordings (--record) are scripts too. Their first line is the session:
//   {"t": 0, "session": {"version": 1, "source": "window", "seed": 7, "scene": "Menu",
//                        "sets": ["selectedMode=0"], "store": {"TotalEarning": 500},
//                        "memoryMb": 8192, "quality": 2, "ads": "", "analytics": ""}}
// (what the run started from: "source" is how its lines were fed, "store" the saved
// values at the start), and "steps" lines give every frame's time step in order:
//   {"t": 0, "steps": [0.0166, 0.0171, ...]}          t: where its first frame starts
// A recording of a window ("source": "window") holds what the window's devices fed
// between frames: a replay feeds each line before the frame it belongs to, unstamped,
// as the window did. A recording of a headless run holds the lines of its own script.
//
// Every line is checked when the file is read, so a broken route stops the run before
// it starts. Controls are looked up by object path when their line runs; a missing one
// is an error that stops the run.
//
// Timing: a line runs in the first frame whose loop time has reached its "t". Key, pad
// and axis lines carry their "t" into Input, so the physics steps read them from the
// step their time falls in, whatever the frame rate (a headless run's 1/60 s or a
// window's). A click presses in that frame and releases in the next, as a real click
// spans two frames; the pointer lines after it (click, press, release, touch) wait for
// that release, key lines do not (nor do pad and axis lines). Touch lines feed Input
// only; presses of controls go through the event system.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/input/input.h"

namespace velmar {

class World;
class ControlPresser;
struct ScriptParseResult;

struct ScriptLine {  // one action of a script, checked
    enum class Action {  // what a line does
        Key,
        Click,
        Press,
        Release,
        Touch,
        Pad,
        Axis,
        Gamepad,  // a pad connected (down) or pulled out
        Mouse,    // the mouse's first button or position
        Pointer,  // a press of the interface at a point
        Focus,    // the window got (down) or lost the keyboard
        Screen,   // the interface's size
    };
    enum class Change { Down, Up, Move };  // Mouse, Pointer: what the pointer did
    int line = 0;                          // 1-based line number in the file
    double t = 0;                          // loop time at which it runs
    Action action = Action::Key;           // what it does
    std::string key;                       // Key, Pad, Axis: canonical key, button or axis name
    bool down = false;                     // Key, Pad: held (true) or released
    float amount = 0;                      // Axis: where the axis stands
    std::string path;                      // Click, Press, Release: object path
    TouchPhase phase = TouchPhase::Began;  // Touch: Began, Moved, Ended or Canceled
    int finger = 0;                        // Touch: which finger, 0 the first
    Vec2 value{0, 0};  // Touch: position (began) or movement (moved); Mouse, Pointer:
                       // position; Screen: size
    Change change = Change::Down;  // Mouse, Pointer
};

// What a recording's first line says its run started from (see the top of the file).
struct RecordedSession {
    enum class Source { Window, Headless };
    Source source = Source::Window;               // how its lines were fed
    unsigned long long seed = 0;                  // the random seed
    std::string scene;                            // the first scene
    std::vector<std::string> sets;                // game-state fields set first, FIELD=VALUE
    std::vector<std::pair<std::string, int>> store;  // the saved values at the start
    std::optional<int> memoryMb;                  // the system memory the game was told
    std::optional<int> quality;                   // the quality level it started at
    std::string ads;                              // the simulated ad network's settings
    std::string analytics;                        // the local analytics service's settings
};

// Where the lines that are not Input's go: the runner wires them to the interface.
struct ScriptOutlets {
    std::function<void(bool down, Vec2 at)> pointer;  // a press of the interface at a point
    std::function<void(Vec2 size)> screen;            // the interface's size changed
};

// A line as its file writes it, on one line with no newline (recordings write their
// lines with it; parse reads it back to the same line).
std::string scriptLineJson(const ScriptLine& line);

class InputScript {  // see the top of the file
public:
    static constexpr std::size_t kMaxLineLength = 4096;     // bytes per line
    static constexpr std::size_t kMaxLines = 1000000;       // lines per file (a long recording)
    static constexpr std::size_t kMaxPathLength = 512;      // characters per object path
    static constexpr std::size_t kMaxFileBytes = 64 << 20;  // size of a script file
    static constexpr std::size_t kMaxStepsPerLine = 240;    // frame steps on one steps line
    static constexpr double kMaxStep = 3600;                // seconds one frame may take
    static constexpr std::size_t kMaxErrors = 20;           // errors listed before stopping
    static constexpr double kTimeSlack = 1e-9;              // sums of 1/60 s frames land just short
    static constexpr std::size_t kMaxFingers = 10;          // touch lines name fingers 0-9

    // Checks and reads a whole script; fileName prefixes every error ("route.input:7: ...").
    static ScriptParseResult parse(std::string_view text, std::string_view fileName);
    // Reads a script file (errors name the path as given).
    static ScriptParseResult load(const std::string& path);

    InputScript(InputScript&&) noexcept = default;  // moves keep an attached hook playing
    InputScript& operator=(InputScript&&) noexcept = default;  // ... likewise
    ~InputScript();                                            // an attached hook goes quiet

    // Feeds every line whose t <= loopTime that has not run yet (and the release of a
    // click from the last call). Returns the error that stops the run, if any; after an
    // error nothing more runs and every later call returns it again.
    std::optional<std::string> apply(double loopTime, World& world, Input& input,
                                     ControlPresser& controls);
    // Runs apply in the world's Input phase with the world's real time as loop time
    // (before or after Input::attach's hook, either works). onError hears the first
    // error once; the runner stops the run with it. The hook goes quiet once the
    // script is destroyed, so either may outlive the other.
    void attach(World& world, Input& input, ControlPresser& controls,
                std::function<void(const std::string&)> onError = {});
    // Where pointer and screen lines go (none: they do nothing).
    void setOutlets(ScriptOutlets outlets);

    // A recording: its session line, and every frame's time step in order.
    const std::optional<RecordedSession>& session() const;
    const std::vector<double>& steps() const;
    // A window's recording: feeds the lines of the frame that ends at frameTime into
    // Input (unstamped, queued for the frame as the window's events were) and the
    // outlets. The runner calls it between frames, before that frame runs.
    void feedFrame(double frameTime, Input& input);

    const std::optional<std::string>& error() const;  // the error that stopped it
    bool finished() const;                            // every line ran, no release owed
    const std::vector<ScriptLine>& lines() const;     // the actions, in file order
    const std::string& fileName() const;              // as given to parse or load

private:
    struct State;
    explicit InputScript(std::shared_ptr<State> state) : state_(std::move(state)) {}
    static std::optional<std::string> run(State& s, double loopTime, World& world, Input& input,
                                          ControlPresser& controls);
    std::shared_ptr<State> state_;  // shared with an attached hook
};

struct ScriptParseResult {                          // what parse and load return
    std::optional<InputScript> script;              // set when the whole file is valid
    std::vector<std::string> errors;                // otherwise, one per bad line, in file order
    bool ok() const { return script.has_value(); }  // no errors
    std::string message() const;                    // the errors, one per line
};

}  // namespace velmar
