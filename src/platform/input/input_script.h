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
// A pad or axis line also counts a gamepad as connected from then on.
// Blank lines and lines starting with '#' are comments. Times never go back; lines with
// equal times run in file order in the same frame.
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
    enum class Action { Key, Click, Press, Release, Touch, Pad, Axis };  // what a line does
    int line = 0;                          // 1-based line number in the file
    double t = 0;                          // loop time at which it runs
    Action action = Action::Key;           // what it does
    std::string key;                       // Key, Pad, Axis: canonical key, button or axis name
    bool down = false;                     // Key, Pad: held (true) or released
    float amount = 0;                      // Axis: where the axis stands
    std::string path;                      // Click, Press, Release: object path
    TouchPhase phase = TouchPhase::Began;  // Touch: Began, Moved, Ended or Canceled
    int finger = 0;                        // Touch: which finger, 0 the first
    Vec2 value{0, 0};                      // Touch: position (began) or movement (moved)
};

class InputScript {  // see the top of the file
public:
    static constexpr std::size_t kMaxLineLength = 4096;     // bytes per line
    static constexpr std::size_t kMaxLines = 100000;        // lines per file
    static constexpr std::size_t kMaxPathLength = 512;      // characters per object path
    static constexpr std::size_t kMaxFileBytes = 16 << 20;  // size of a script file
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
