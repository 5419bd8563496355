#include "platform/input/input_script.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <iterator>
#include <set>
#include <span>

#include "platform/app/text_file.h"
#include "platform/core/handle.h"
#include "platform/core/world.h"
#include "platform/input/control_presser.h"

namespace velmar {

struct InputScript::State {
    std::string fileName;
    std::vector<ScriptLine> lines;
    std::optional<RecordedSession> session;  // a recording's first line
    std::vector<double> steps;               // ... and its frames' time steps
    ScriptOutlets outlets;
    std::size_t next = 0;        // first line not run yet
    bool releaseOwed = false;    // a click pressed last frame
    Handle<GameObject> clicked;  // ... on this control
    // Set once by run() and not cleared here; from then on run() returns it without doing anything
    // else.
    std::optional<std::string> error;
    bool detached = false;  // the script object is gone
};

namespace {

using nlohmann::json;

// Shortest text that reads back as the same number ("2.5", "3", "0.1").
std::string number(double v) {
    // The longest shortest-form double, such as -2.2250738585072014e-308, takes 24 characters, so
    // to_chars cannot run out of room.
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// Thrown inside one line's check; parse() turns it into "file:line: text".
struct LineError {
    std::string text;
};

// Being noreturn matters to the callers: after a check such as "if (!index) fail(...)" they go
// straight on to use the value.
[[noreturn]] void fail(std::string text) {
    throw LineError{std::move(text)};
}

std::string quote(std::string_view s) {
    // Object paths and key names come from the file; keep the message on one line.
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

json parseObject(std::string_view text) {
    // Duplicate fields would silently keep the last value; refuse them instead.
    std::string duplicate;
    std::set<std::string> seen;
    json::parser_callback_t noteKeys = [&](int depth, json::parse_event_t event, json& parsed) {
        // Depth 1 is a key of the outermost object. Repeats inside nested objects are not tracked,
        // but no field accepts an object as its value, so such a line fails later anyway.
        if (event == json::parse_event_t::key && depth == 1 && duplicate.empty()) {
            if (!seen.insert(parsed.get<std::string>()).second)
                duplicate = parsed.get<std::string>();
        }
        // Returning false would make the parser drop the element, so the callback only watches.
        return true;
    };
    json j;
    try {
        // Each line is parsed on its own, so the byte position in the exception serves as a
        // column. parse_error derives from json::exception and has to be caught first; a number
        // like 1e999 lands in the second handler.
        j = json::parse(text.begin(), text.end(), noteKeys);
    } catch (const json::parse_error& e) {
        fail("bad JSON at column " + std::to_string(e.byte));
    } catch (const json::exception&) {
        fail("bad JSON (a number out of range)");
    }
    if (!j.is_object()) fail("expected a JSON object");
    if (!duplicate.empty()) fail("field " + quote(duplicate) + " given twice");
    return j;
}

// A screen coordinate or movement; it must fit a float.
float numberField(const json& j, const char* name) {
    auto it = j.find(name);
    // A missing field and one of the wrong type both become NAN, so the one isfinite test below
    // rejects them with the same message.
    float v = it != j.end() && it->is_number() ? static_cast<float>(it->get<double>()) : NAN;
    if (!std::isfinite(v)) fail(std::string("expected \"") + name + "\": a number");
    return v;
}

// Only these fields may come with an action (besides "t").
void allowOnly(const json& j, std::string_view action,
               std::initializer_list<std::string_view> allowed, std::string_view context) {
    // Catches fields that are known but misplaced: {"t":1,"key":"Up","down":true,"x":3} passes
    // isKnownField() and is refused here because "x" does not belong with "key".
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "t" || it.key() == action) continue;
        bool ok = false;
        for (auto a : allowed) ok = ok || a == it.key();
        if (!ok) fail(quote(it.key()) + " does not belong with " + std::string(context));
    }
}

struct ParseState {
    double lastT = 0;
    std::array<bool, InputScript::kMaxFingers> touchDown{};  // per finger
    bool sawLine = false;      // a line (not a comment) came before this one
    bool meta = false;         // this line is a recording's session or steps: not run
    std::optional<RecordedSession> session;
    std::vector<double> steps;
    double stepsEnd = 0;       // the loop time the steps so far end at
};

// What one action's reader is given: the whole line, the action's own value, the line
// being filled in and what the lines before it left.
struct ActionInput {
    const json& line;
    std::string_view action;
    const json& value;
    ScriptLine& out;
    ParseState& state;
};

bool downField(const json& j) {
    auto down = j.find("down");
    if (down == j.end() || !down->is_boolean()) fail("expected \"down\": true or false");
    return down->get<bool>();
}

// A name from one of Input's name lists, in its canonical spelling.
std::string canonicalName(const json& value, std::optional<int> (*indexOf)(std::string_view),
                          std::span<const std::string_view> (*names)(), const char* expected,
                          const char* unknown) {
    if (!value.is_string()) fail(expected);
    const std::string& name = value.get_ref<const std::string&>();
    std::optional<int> index = indexOf(name);
    if (!index) fail(std::string(unknown) + " " + quote(name));
    return std::string(names()[static_cast<std::size_t>(*index)]);
}

void readKey(ActionInput in) {
    allowOnly(in.line, in.action, {"down"}, "\"key\"");
    in.out.key = canonicalName(in.value, Input::keyIndex, Input::keyNames,
                               "expected \"key\": a key name such as \"Up\" or \"Space\"",
                               "unknown key");
    in.out.down = downField(in.line);
}

void readPad(ActionInput in) {
    allowOnly(in.line, in.action, {"down"}, "\"pad\"");
    in.out.key = canonicalName(in.value, Input::gamepadButtonIndex, Input::gamepadButtonNames,
                               "expected \"pad\": a gamepad button such as \"A\" or \"Start\"",
                               "unknown gamepad button");
    in.out.down = downField(in.line);
}

void readAxis(ActionInput in) {
    allowOnly(in.line, in.action, {"value"}, "\"axis\"");
    in.out.key =
        canonicalName(in.value, Input::gamepadAxisIndex, Input::gamepadAxisNames,
                      "expected \"axis\": a gamepad axis such as \"LeftX\" or \"RightTrigger\"",
                      "unknown gamepad axis");
    float lo = Input::gamepadAxisMin(*Input::gamepadAxisIndex(in.out.key));
    std::string range = "within " + number(lo) + " and 1";
    auto v = in.line.find("value");
    double amount = v != in.line.end() && v->is_number() ? v->get<double>() : NAN;
    if (!std::isfinite(amount)) fail("expected \"value\": a number " + range);
    if (amount < lo || amount > 1) {
        fail("\"value\" of " + quote(in.out.key) + " must be " + range + ", not " + number(amount));
    }
    in.out.amount = static_cast<float>(amount);
}

// A finger's touch: began (x, y), moved (dx, dy), ended or canceled, in that order.
// "finger" picks which finger (0, the first, when absent), so a route can put two down.
void readTouch(ActionInput in) {
    const char* phases = "expected \"touch\": \"began\", \"moved\", \"ended\" or \"canceled\"";
    if (!in.value.is_string()) fail(phases);
    const std::string& phase = in.value.get_ref<const std::string&>();
    std::string context = "\"touch\": " + quote(phase);
    auto finger = in.line.find("finger");
    if (finger != in.line.end()) {
        const int last = static_cast<int>(InputScript::kMaxFingers) - 1;
        if (!finger->is_number_integer() || finger->get<std::int64_t>() < 0 ||
            finger->get<std::int64_t>() > last) {
            fail("expected \"finger\": a finger number from 0 to " + std::to_string(last));
        }
        in.out.finger = finger->get<int>();
    }
    // Messages name the finger only when the route uses more than the first.
    const std::string which =
        in.out.finger == 0 ? "the touch" : "finger " + std::to_string(in.out.finger);
    bool& down = in.state.touchDown[static_cast<std::size_t>(in.out.finger)];
    if (phase == "began") {
        in.out.phase = TouchPhase::Began;
        allowOnly(in.line, in.action, {"x", "y", "finger"}, context);
        in.out.value = Vec2(numberField(in.line, "x"), numberField(in.line, "y"));
        if (down) fail("touch \"began\" while " + which + " is already down");
        down = true;
        return;
    }
    if (phase == "moved") {
        in.out.phase = TouchPhase::Moved;
        allowOnly(in.line, in.action, {"dx", "dy", "finger"}, context);
        in.out.value = Vec2(numberField(in.line, "dx"), numberField(in.line, "dy"));
    } else if (phase == "ended" || phase == "canceled") {
        in.out.phase = phase == "ended" ? TouchPhase::Ended : TouchPhase::Canceled;
        allowOnly(in.line, in.action, {"finger"}, context);
    } else {
        fail(phases);
    }
    if (!down) {
        fail("touch " + quote(phase) +
             (in.out.finger == 0 ? " with no touch down" : " with " + which + " not down"));
    }
    if (in.out.phase != TouchPhase::Moved) down = false;
}

// click, press, release: a control by object path.
void readControl(ActionInput in) {
    allowOnly(in.line, in.action, {}, quote(in.action));
    if (!in.value.is_string() || in.value.get_ref<const std::string&>().empty()) {
        fail("expected " + quote(in.action) + ": an object path such as \"Canvas/Panel/Button\"");
    }
    in.out.path = in.value.get<std::string>();
    if (in.out.path.size() > InputScript::kMaxPathLength) {
        fail("object path longer than " + std::to_string(InputScript::kMaxPathLength) +
             " characters");
    }
}

// One of a few words, as the line's action value.
int oneOf(const json& value, std::string_view action,
          std::initializer_list<std::string_view> words) {
    std::string expected = "expected " + quote(action) + ": ";
    std::size_t i = 0;
    for (std::string_view w : words) {
        expected += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + quote(w);
        ++i;
    }
    if (!value.is_string()) fail(expected);
    const std::string& word = value.get_ref<const std::string&>();
    int index = 0;
    for (std::string_view w : words) {
        if (w == word) return index;
        ++index;
    }
    fail(expected);
}

void readGamepad(ActionInput in) {
    allowOnly(in.line, in.action, {}, "\"gamepad\"");
    in.out.down = oneOf(in.value, in.action, {"connected", "disconnected"}) == 0;
}

// mouse (down, up, move) and pointer (down, up): a point of the screen.
void readPoint(ActionInput in) {
    bool mouse = in.action == "mouse";
    int change = mouse ? oneOf(in.value, in.action, {"down", "up", "move"})
                       : oneOf(in.value, in.action, {"down", "up"});
    allowOnly(in.line, in.action, {"x", "y"}, quote(in.action));
    in.out.change = static_cast<ScriptLine::Change>(change);
    in.out.down = in.out.change == ScriptLine::Change::Down;
    in.out.value = Vec2(numberField(in.line, "x"), numberField(in.line, "y"));
}

void readFocus(ActionInput in) {
    allowOnly(in.line, in.action, {}, "\"focus\"");
    if (!in.value.is_boolean()) fail("expected \"focus\": true or false");
    in.out.down = in.value.get<bool>();
}

constexpr double kLargestScreen = 16384;  // what GL framebuffers can be counted on to hold

void readScreen(ActionInput in) {
    allowOnly(in.line, in.action, {}, "\"screen\"");
    const std::string what = "expected \"screen\": [width, height] in pixels, each from 1 to " +
                             number(kLargestScreen);
    if (!in.value.is_array() || in.value.size() != 2) fail(what);
    float side[2] = {};
    for (std::size_t i = 0; i < 2; ++i) {
        const json& e = in.value[i];
        double v = e.is_number() ? e.get<double>() : NAN;
        if (!(v >= 1 && v <= kLargestScreen)) fail(what);
        side[i] = static_cast<float>(v);
    }
    in.out.value = Vec2(side[0], side[1]);
}

// The first line of a recording: what its run started from.
void readSession(ActionInput in) {
    allowOnly(in.line, in.action, {}, "\"session\"");
    if (in.state.sawLine) fail("a recording's \"session\" must be its first line");
    if (in.out.t != 0) fail("a recording's \"session\" comes at \"t\": 0");
    const json& v = in.value;
    if (!v.is_object()) fail("expected \"session\": an object of what the run started from");
    constexpr std::string_view kKeys[] = {"version", "source", "seed",    "scene",    "sets",
                                          "store",   "memoryMb", "quality", "ads", "analytics"};
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (std::find(std::begin(kKeys), std::end(kKeys), it.key()) == std::end(kKeys))
            fail("unknown field " + quote(it.key()) + " of the session");
    }
    RecordedSession s;
    auto field = [&](const char* name) -> const json* {
        auto it = v.find(name);
        return it == v.end() ? nullptr : &*it;
    };
    const json* version = field("version");
    if (!version || !version->is_number_integer() || version->get<std::int64_t>() != 1)
        fail("expected the session's \"version\": 1 (this build reads version 1)");
    const json* source = field("source");
    if (!source) fail("expected the session's \"source\": \"window\" or \"headless\"");
    s.source = oneOf(*source, "source", {"window", "headless"}) == 0
                   ? RecordedSession::Source::Window
                   : RecordedSession::Source::Headless;
    const json* seed = field("seed");
    if (!seed || !(seed->is_number_unsigned() || (seed->is_number_integer() && seed->get<std::int64_t>() >= 0)))
        fail("expected the session's \"seed\": a whole number from 0 to 18446744073709551615");
    s.seed = seed->get<unsigned long long>();
    const json* scene = field("scene");
    if (!scene || !scene->is_string() || scene->get_ref<const std::string&>().empty())
        fail("expected the session's \"scene\": the first scene's name");
    s.scene = scene->get<std::string>();
    if (const json* sets = field("sets")) {
        if (!sets->is_array()) fail("expected the session's \"sets\": a list of \"FIELD=VALUE\"");
        for (const json& e : *sets) {
            if (!e.is_string()) fail("expected the session's \"sets\": a list of \"FIELD=VALUE\"");
            s.sets.push_back(e.get<std::string>());
        }
    }
    if (const json* store = field("store")) {
        if (!store->is_object()) fail("expected the session's \"store\": an object of saved integers");
        for (auto it = store->begin(); it != store->end(); ++it) {
            const json& e = it.value();
            if (!e.is_number_integer() || e.get<std::int64_t>() < std::numeric_limits<int>::min() ||
                e.get<std::int64_t>() > std::numeric_limits<int>::max()) {
                fail("expected the session's \"store\" value of " + quote(it.key()) +
                     ": a whole number within 32 bits");
            }
            s.store.emplace_back(it.key(), static_cast<int>(e.get<std::int64_t>()));
        }
    }
    auto wholeNumber = [&](const char* name, std::int64_t lo) -> std::optional<int> {
        const json* e = field(name);
        if (!e) return std::nullopt;
        if (!e->is_number_integer() || e->get<std::int64_t>() < lo ||
            e->get<std::int64_t>() > std::numeric_limits<int>::max()) {
            fail(std::string("expected the session's ") + quote(name) + ": a whole number from " +
                 std::to_string(lo));
        }
        return static_cast<int>(e->get<std::int64_t>());
    };
    s.memoryMb = wholeNumber("memoryMb", 1);
    s.quality = wholeNumber("quality", 0);
    for (auto [name, out] : {std::pair{"ads", &s.ads}, std::pair{"analytics", &s.analytics}}) {
        if (const json* e = field(name)) {
            if (!e->is_string()) fail(std::string("expected the session's ") + quote(name) + ": a settings text");
            *out = e->get<std::string>();
        }
    }
    in.state.session = std::move(s);
    in.state.meta = true;
}

// A recording's frame steps, in seconds, in order.
void readSteps(ActionInput in) {
    allowOnly(in.line, in.action, {}, "\"steps\"");
    if (!in.state.session) fail("\"steps\" belong to a recording, after its \"session\" line");
    const std::string what = "expected \"steps\": a list of 1 to " +
                             std::to_string(InputScript::kMaxStepsPerLine) +
                             " frame steps, each from 0 to " + number(InputScript::kMaxStep) +
                             " seconds";
    if (!in.value.is_array() || in.value.empty() ||
        in.value.size() > InputScript::kMaxStepsPerLine)
        fail(what);
    // The steps run on from where the ones before them ended: a recording cut short or
    // pieced together is refused instead of replaying another run.
    if (std::abs(in.out.t - in.state.stepsEnd) > 1e-9 * std::max(1.0, in.out.t)) {
        fail("\"t\" of a steps line is where the frames before it end (" +
             number(in.state.stepsEnd) + "), not " + number(in.out.t));
    }
    for (const json& e : in.value) {
        double dt = e.is_number() ? e.get<double>() : NAN;
        if (!(dt >= 0 && dt <= InputScript::kMaxStep)) fail(what);
        in.state.steps.push_back(dt);
        in.state.stepsEnd += dt;  // as the loop's clock adds them up
    }
    in.state.meta = true;
}

struct ActionSpec {
    std::string_view name;                       // the line's key naming the action
    ScriptLine::Action action;                   // what the line does
    void (*read)(ActionInput);                   // checks the line and fills it in
    std::initializer_list<std::string_view> fields;  // the other fields it may carry
};

// Every action a line may have, in the order the messages list them.
const ActionSpec kActions[] = {
    {"key", ScriptLine::Action::Key, readKey, {"down"}},
    {"click", ScriptLine::Action::Click, readControl, {}},
    {"press", ScriptLine::Action::Press, readControl, {}},
    {"release", ScriptLine::Action::Release, readControl, {}},
    {"touch", ScriptLine::Action::Touch, readTouch, {"x", "y", "dx", "dy", "finger"}},
    {"pad", ScriptLine::Action::Pad, readPad, {"down"}},
    {"axis", ScriptLine::Action::Axis, readAxis, {"value"}},
    {"gamepad", ScriptLine::Action::Gamepad, readGamepad, {}},
    {"mouse", ScriptLine::Action::Mouse, readPoint, {"x", "y"}},
    {"pointer", ScriptLine::Action::Pointer, readPoint, {"x", "y"}},
    {"focus", ScriptLine::Action::Focus, readFocus, {}},
    {"screen", ScriptLine::Action::Screen, readScreen, {}},
    {"steps", ScriptLine::Action::Key, readSteps, {}},      // not a line that runs
    {"session", ScriptLine::Action::Key, readSession, {}},  // not a line that runs
};

bool isKnownField(std::string_view k) {
    if (k == "t") return true;
    for (const ActionSpec& a : kActions) {
        if (a.name == k) return true;
        for (std::string_view f : a.fields) {
            if (f == k) return true;
        }
    }
    return false;
}

std::string actionList() {
    std::string out;
    std::size_t n = std::size(kActions);
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) out += i + 1 == n ? " or " : ", ";
        out += quote(kActions[i].name);
    }
    return out;
}

double readTime(const json& j, ParseState& ps) {
    auto t = j.find("t");
    if (t == j.end() || !t->is_number()) fail("expected \"t\": seconds since the start");
    double v = t->get<double>();
    if (!std::isfinite(v)) fail("expected \"t\": seconds since the start");
    if (v < 0) fail("\"t\" must not be negative");
    if (v < ps.lastT) {
        fail("\"t\" goes back in time (" + number(v) + " after " + number(ps.lastT) + ")");
    }
    ps.lastT = v;
    return v;
}

ScriptLine parseLine(std::string_view text, ParseState& ps) {
    ps.meta = false;
    json j = parseObject(text);
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!isKnownField(it.key())) fail("unknown field " + quote(it.key()));
    }
    ScriptLine line;
    line.t = readTime(j, ps);

    const ActionSpec* found = nullptr;
    for (const ActionSpec& a : kActions) {
        if (!j.contains(a.name)) continue;
        if (found) fail("more than one action (" + quote(found->name) + " and " + quote(a.name) + ")");
        found = &a;
    }
    if (!found) fail("expected an action: " + actionList());
    line.action = found->action;
    found->read(ActionInput{j, found->name, j[std::string(found->name)], line, ps});
    // A window's recording holds what devices fed: nothing that names a control.
    const bool names = line.action == ScriptLine::Action::Click ||
                       line.action == ScriptLine::Action::Press ||
                       line.action == ScriptLine::Action::Release;
    if (names && ps.session && ps.session->source == RecordedSession::Source::Window) {
        fail("a window's recording has no " + quote(found->name) +
             " lines: it holds what the window's devices fed");
    }
    ps.sawLine = true;
    return line;
}

// The lines that feed Input or the outlets the same way wherever they run: touches, the
// gamepad's connection, the mouse, interface presses, the focus and the screen size.
void feedDevice(const ScriptLine& line, Input& input, const ScriptOutlets& outlets) {
    switch (line.action) {
        case ScriptLine::Action::Touch:
            switch (line.phase) {
                case TouchPhase::Began:
                    input.touchBegan(line.value, line.finger);
                    break;
                case TouchPhase::Moved:
                    input.touchMoved(line.value, line.finger);
                    break;
                case TouchPhase::Ended:
                    input.touchEnded(line.finger);
                    break;
                default:
                    input.touchCanceled(line.finger);
                    break;
            }
            break;
        case ScriptLine::Action::Gamepad:
            input.setGamepadConnected(line.down);
            break;
        case ScriptLine::Action::Mouse:
            if (line.change == ScriptLine::Change::Down) {
                input.pointerPress(line.value);
            } else if (line.change == ScriptLine::Change::Up) {
                input.pointerRelease(line.value);
            } else {
                input.pointerMove(line.value);
            }
            break;
        case ScriptLine::Action::Pointer:
            if (outlets.pointer) outlets.pointer(line.down, line.value);
            break;
        case ScriptLine::Action::Focus:
            input.setFocused(line.down);
            break;
        case ScriptLine::Action::Screen:
            if (outlets.screen) outlets.screen(line.value);
            break;
        default:
            break;  // keys, pads, axes and controls are each caller's own
    }
}

// Lines that feed keys, the gamepad, the focus or the screen: they need not wait for a
// click's release as pointer lines do.
bool feedsInputOnly(ScriptLine::Action a) {
    return a == ScriptLine::Action::Key || a == ScriptLine::Action::Pad ||
           a == ScriptLine::Action::Axis || a == ScriptLine::Action::Gamepad ||
           a == ScriptLine::Action::Focus || a == ScriptLine::Action::Screen;
}

// Blank lines count as comments too. The npos test must come first, since there is no character to
// look at then.
bool isComment(std::string_view line) {
    std::size_t i = line.find_first_not_of(" \t");
    return i == std::string_view::npos || line[i] == '#';
}

}  // namespace

// ---- writing ---------------------------------------------------------------------

std::string scriptLineJson(const ScriptLine& line) {
    nlohmann::ordered_json j;
    j["t"] = line.t;
    // Floats go out as the doubles they are, so they read back to the same float.
    auto point = [&j](const char* x, const char* y, Vec2 v) {
        j[x] = static_cast<double>(v.x);
        j[y] = static_cast<double>(v.y);
    };
    static constexpr const char* kChanges[] = {"down", "up", "move"};
    switch (line.action) {
        case ScriptLine::Action::Key:
        case ScriptLine::Action::Pad:
            j[line.action == ScriptLine::Action::Key ? "key" : "pad"] = line.key;
            j["down"] = line.down;
            break;
        case ScriptLine::Action::Axis:
            j["axis"] = line.key;
            j["value"] = static_cast<double>(line.amount);
            break;
        case ScriptLine::Action::Click:
            j["click"] = line.path;
            break;
        case ScriptLine::Action::Press:
            j["press"] = line.path;
            break;
        case ScriptLine::Action::Release:
            j["release"] = line.path;
            break;
        case ScriptLine::Action::Touch:
            j["touch"] = std::string(touchPhaseName(line.phase));
            if (line.phase == TouchPhase::Began) point("x", "y", line.value);
            if (line.phase == TouchPhase::Moved) point("dx", "dy", line.value);
            if (line.finger != 0) j["finger"] = line.finger;
            break;
        case ScriptLine::Action::Gamepad:
            j["gamepad"] = line.down ? "connected" : "disconnected";
            break;
        case ScriptLine::Action::Mouse:
        case ScriptLine::Action::Pointer:
            j[line.action == ScriptLine::Action::Mouse ? "mouse" : "pointer"] =
                kChanges[static_cast<int>(line.change)];
            point("x", "y", line.value);
            break;
        case ScriptLine::Action::Focus:
            j["focus"] = line.down;
            break;
        case ScriptLine::Action::Screen:
            j["screen"] = {static_cast<double>(line.value.x), static_cast<double>(line.value.y)};
            break;
    }
    return j.dump();
}

// ---- reading ---------------------------------------------------------------------

ScriptParseResult InputScript::parse(std::string_view text, std::string_view fileName) {
    ScriptParseResult result;
    const std::string name(fileName);

    std::size_t lineCount = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        ++lineCount;
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    if (lineCount > kMaxLines) {
        result.errors.push_back(name + ": more than " + std::to_string(kMaxLines) + " lines");
        return result;
    }

    auto state = std::make_shared<State>();
    state->fileName = name;
    ParseState ps;
    int lineNo = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(at, end - at);
        at = end + 1;
        ++lineNo;
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);  // CRLF files
        std::string where = name + ":" + std::to_string(lineNo) + ": ";
        if (raw.size() > kMaxLineLength) {
            result.errors.push_back(where + "line longer than " + std::to_string(kMaxLineLength) +
                                    " bytes");
        } else if (!isComment(raw)) {
            try {
                ScriptLine line = parseLine(raw, ps);
                line.line = lineNo;
                if (!ps.meta) state->lines.push_back(std::move(line));
                ps.meta = false;
            } catch (const LineError& e) {
                result.errors.push_back(where + e.text);
            }
        }
        if (result.errors.size() >= kMaxErrors && at < text.size()) {
            result.errors.push_back(name + ": too many errors; stopped after " +
                                    std::to_string(kMaxErrors));
            break;
        }
    }
    if (result.errors.empty()) {
        state->session = std::move(ps.session);
        state->steps = std::move(ps.steps);
        result.script.emplace(InputScript(std::move(state)));
    }
    return result;
}

ScriptParseResult InputScript::load(const std::string& path) {
    FileRead read = readRegularFile(path, kMaxFileBytes);
    if (read.ok()) return parse(read.bytes, path);
    ScriptParseResult result;
    switch (read.status) {
        case FileReadStatus::TooBig:
            result.errors.push_back(path + ": larger than " + std::to_string(kMaxFileBytes >> 20) +
                                    " MiB");
            break;
        case FileReadStatus::NotRegular:
            result.errors.push_back("cannot read " + path + ": " + read.reason);
            break;
        default:
            result.errors.push_back("cannot open " + path + ": " + read.reason);
            break;
    }
    return result;
}

std::string ScriptParseResult::message() const {
    std::string out;
    for (const auto& e : errors) out += (out.empty() ? "" : "\n") + e;
    return out;
}

// ---- playing ---------------------------------------------------------------------

InputScript::~InputScript() {
    // An attached hook holds its own reference to the state, so destroying the script does not
    // remove the hook; the flag makes it do nothing from then on. The test covers a state_ that
    // has been moved out, which leaves a shared_ptr null.
    if (state_) state_->detached = true;
}

const std::optional<std::string>& InputScript::error() const {
    return state_->error;
}

bool InputScript::finished() const {
    // A script ending in a click needs one more run() for the release before it is finished.
    // Errors are not considered: a missing control on the last line also leaves next at the end,
    // so callers should look at error() too.
    return state_->next == state_->lines.size() && !state_->releaseOwed;
}

const std::vector<ScriptLine>& InputScript::lines() const {
    return state_->lines;
}

const std::string& InputScript::fileName() const {
    return state_->fileName;
}

// For callers that drive the script with their own clock. It advances the same state as an
// attached hook, so a line played by one is not played again by the other.
std::optional<std::string> InputScript::apply(double loopTime, World& world, Input& input,
                                              ControlPresser& controls) {
    return run(*state_, loopTime, world, input, controls);
}

std::optional<std::string> InputScript::run(State& s, double loopTime, World& world, Input& input,
                                            ControlPresser& controls) {
    if (s.error) return s.error;
    bool clickPressed = false;
    if (s.releaseOwed) {
        s.releaseOwed = false;
        controls.release(s.clicked.get());  // null if the control went away meanwhile
        s.clicked.reset();
    }
    while (s.next < s.lines.size() && s.lines[s.next].t <= loopTime + kTimeSlack) {
        const ScriptLine& line = s.lines[s.next];
        if (clickPressed && !feedsInputOnly(line.action)) break;  // after the release
        ++s.next;
        switch (line.action) {
            // Stamped with the line's time, so the physics steps of the frame read the
            // change from the step it belongs to on (see Input's moments).
            case ScriptLine::Action::Key:
                input.setKey(line.key, line.down, line.t);
                break;
            case ScriptLine::Action::Pad:
                input.setGamepadConnected(true);
                input.setGamepadButton(line.key, line.down, line.t);
                break;
            case ScriptLine::Action::Axis:
                input.setGamepadConnected(true);
                input.setGamepadAxis(line.key, line.amount, line.t);
                break;
            case ScriptLine::Action::Click:
            case ScriptLine::Action::Press:
            case ScriptLine::Action::Release: {
                GameObject* control = world.find(line.path);
                if (!control) {
                    s.error = s.fileName + ":" + std::to_string(line.line) + ": no object " +
                              quote(line.path) + " in the scene";
                    return s.error;
                }
                if (line.action == ScriptLine::Action::Release) {
                    controls.release(control);
                } else {
                    controls.press(control);
                    if (line.action == ScriptLine::Action::Click) {
                        s.releaseOwed = true;
                        s.clicked = Handle<GameObject>(control);
                        clickPressed = true;
                    }
                }
                break;
            }
            default:
                feedDevice(line, input, s.outlets);
                break;
        }
    }
    return std::nullopt;
}

void InputScript::setOutlets(ScriptOutlets outlets) {
    state_->outlets = std::move(outlets);
}

const std::optional<RecordedSession>& InputScript::session() const {
    return state_->session;
}

const std::vector<double>& InputScript::steps() const {
    return state_->steps;
}

void InputScript::feedFrame(double frameTime, Input& input) {
    State& s = *state_;
    while (s.next < s.lines.size() && s.lines[s.next].t <= frameTime + kTimeSlack) {
        const ScriptLine& line = s.lines[s.next++];
        // As the window's events were: unstamped, from the frame's start, and a pad's
        // buttons only after the pad's own "connected" line.
        switch (line.action) {
            case ScriptLine::Action::Key:
                input.setKey(line.key, line.down);
                break;
            case ScriptLine::Action::Pad:
                input.setGamepadButton(line.key, line.down);
                break;
            case ScriptLine::Action::Axis:
                input.setGamepadAxis(line.key, line.amount);
                break;
            default:
                feedDevice(line, input, s.outlets);
                break;
        }
    }
}

void InputScript::attach(World& world, Input& input, ControlPresser& controls,
                         std::function<void(const std::string&)> onError) {
    // The hook captures the state rather than this, so it does not depend on the script object's
    // lifetime. input and controls are captured by reference and must live as long as the world
    // may call the hook.
    std::shared_ptr<State> state = state_;
    world.addHook(FramePhase::Input, [state, &input, &controls, onError](World& w) {
        // Since a stored error ends the hook's work here, onError hears of a failure once, not
        // every frame. It may be empty; the text can still be read through error().
        if (state->detached || state->error) return;
        if (auto err = run(*state, w.time().realTime(), w, input, controls); err && onError) {
            onError(*err);
        }
    });
}

}  // namespace velmar
