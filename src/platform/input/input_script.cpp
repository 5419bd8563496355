/*
 * Turns text holding one JSON object per line into timed input steps, then feeds them to Input and
 * ControlPresser as the loop's clock passes their times. load() reads a file and hands it to
 * parse(), which gives a script only when no line was wrong, so names, ranges and touch order are
 * settled before play. run() does the playing for both apply() and the attached hook, taking due
 * lines in file order. The two share one State, which a hook keeps alive after the script object
 * is gone. A path with no object in the scene stops play for good.
 */
#include "platform/input/input_script.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/core/handle.h"
#include "platform/core/world.h"
#include "platform/input/control_presser.h"

namespace velmar {

// Held by shared_ptr so that the script object and the hooks made by attach() see the same
// progress. The lines are in rising or equal time order, which run() relies on when it stops at
// the first one not yet due.
struct InputScript::State {
    std::string fileName;
    std::vector<ScriptLine> lines;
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

// The order here decides which two names an error quotes: a line with both "click" and "key" is
// reported as "key" and "click", however the line orders them.
constexpr std::string_view kActions[] = {"key",   "click", "press", "release",
                                         "touch", "pad",   "axis"};
// One pool for all actions. Passing this list only means that the name exists; allowOnly() then
// decides whether it fits the line's action.
constexpr std::string_view kOtherFields[] = {"t", "down", "x", "y", "dx", "dy", "value"};

bool isAction(std::string_view k) {
    for (auto a : kActions) {
        if (a == k) return true;
    }
    return false;
}

bool isKnownField(std::string_view k) {
    if (isAction(k)) return true;
    for (auto f : kOtherFields) {
        if (f == k) return true;
    }
    return false;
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

// What one line's check must know about the lines before it. There is a single touch flag because
// playback feeds every touch with the default finger id.
struct ParseState {
    double lastT = 0;
    bool touchDown = false;
};

// Checks one line from the general to the particular: JSON, field names, time, a single action,
// then that action's own fields. The first problem throws LineError. ps may already have changed
// by then.
ScriptLine parseLine(std::string_view text, ParseState& ps) {
    json j = parseObject(text);
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!isKnownField(it.key())) fail("unknown field " + quote(it.key()));
    }

    ScriptLine line;
    auto t = j.find("t");
    if (t == j.end() || !t->is_number()) fail("expected \"t\": seconds since the start");
    line.t = t->get<double>();
    if (!std::isfinite(line.t)) fail("expected \"t\": seconds since the start");
    if (line.t < 0) fail("\"t\" must not be negative");
    if (line.t < ps.lastT) {
        fail("\"t\" goes back in time (" + number(line.t) + " after " + number(ps.lastT) + ")");
    }
    // Stored before the action is checked, so a line that fails further down still sets the floor
    // for later times: after a bad line at 5, a line at 4 is reported too.
    ps.lastT = line.t;

    std::vector<std::string_view> actions;
    for (auto a : kActions) {
        if (j.contains(a)) actions.push_back(a);
    }
    if (actions.empty())
        fail(
            "expected an action: \"key\", \"click\", \"press\", \"release\", \"touch\", "
            "\"pad\" or \"axis\"");
    if (actions.size() > 1) {
        fail("more than one action (" + quote(actions[0]) + " and " + quote(actions[1]) + ")");
    }
    std::string_view action = actions[0];
    // The action is known to be present, so operator[] does not insert a null here. value points
    // into j; anything kept in the line has to be copied out.
    const json& value = j[std::string(action)];

    if (action == "key") {
        line.action = ScriptLine::Action::Key;
        allowOnly(j, action, {"down"}, "\"key\"");
        if (!value.is_string()) fail("expected \"key\": a key name such as \"Up\" or \"Space\"");
        const std::string& name = value.get_ref<const std::string&>();
        std::optional<int> index = Input::keyIndex(name);
        if (!index) fail("unknown key " + quote(name));
        // Stores the canonical spelling, not the script's: "left shift" becomes "Left Shift".
        line.key = std::string(Input::keyNames()[static_cast<std::size_t>(*index)]);
        auto down = j.find("down");
        if (down == j.end() || !down->is_boolean()) fail("expected \"down\": true or false");
        line.down = down->get<bool>();
        return line;
    }

    if (action == "pad") {
        line.action = ScriptLine::Action::Pad;
        allowOnly(j, action, {"down"}, "\"pad\"");
        if (!value.is_string())
            fail("expected \"pad\": a gamepad button such as \"A\" or \"Start\"");
        const std::string& name = value.get_ref<const std::string&>();
        std::optional<int> index = Input::gamepadButtonIndex(name);
        if (!index) fail("unknown gamepad button " + quote(name));
        line.key = std::string(Input::gamepadButtonNames()[static_cast<std::size_t>(*index)]);
        auto down = j.find("down");
        if (down == j.end() || !down->is_boolean()) fail("expected \"down\": true or false");
        line.down = down->get<bool>();
        return line;
    }

    if (action == "axis") {
        line.action = ScriptLine::Action::Axis;
        allowOnly(j, action, {"value"}, "\"axis\"");
        if (!value.is_string()) {
            fail("expected \"axis\": a gamepad axis such as \"LeftX\" or \"RightTrigger\"");
        }
        const std::string& name = value.get_ref<const std::string&>();
        std::optional<int> index = Input::gamepadAxisIndex(name);
        if (!index) fail("unknown gamepad axis " + quote(name));
        line.key = std::string(Input::gamepadAxisNames()[static_cast<std::size_t>(*index)]);
        // The lower bound depends on the axis: -0.5 is fine for "LeftX" but fails for
        // "LeftTrigger", whose range starts at 0.
        float lo = Input::gamepadAxisMin(*index);
        std::string range = "within " + number(lo) + " and 1";
        auto v = j.find("value");
        double amount = v != j.end() && v->is_number() ? v->get<double>() : NAN;
        if (!std::isfinite(amount)) fail("expected \"value\": a number " + range);
        // Out-of-range values are refused here, though Input would clamp them, so that a script's
        // mistake shows up. Comparing as double also refuses 1.00000001, which would round to 1 as
        // a float.
        if (amount < lo || amount > 1) {
            fail("\"value\" of " + quote(line.key) + " must be " + range + ", not " +
                 number(amount));
        }
        line.amount = static_cast<float>(amount);
        return line;
    }

    if (action == "touch") {
        line.action = ScriptLine::Action::Touch;
        const char* phases = "expected \"touch\": \"began\", \"moved\", \"ended\" or \"canceled\"";
        if (!value.is_string()) fail(phases);
        const std::string& phase = value.get_ref<const std::string&>();
        std::string context = "\"touch\": " + quote(phase);
        // Handled apart and returned early because it needs the touch to be up, while the other
        // phases share the opposite check below.
        if (phase == "began") {
            line.phase = TouchPhase::Began;
            allowOnly(j, action, {"x", "y"}, context);
            line.value = Vec2(numberField(j, "x"), numberField(j, "y"));
            if (ps.touchDown) fail("touch \"began\" while the touch is already down");
            // Set only once the whole line has passed. If "began" is rejected, say for a missing
            // "x", a following "moved" is reported as well, as having no touch down.
            ps.touchDown = true;
            return line;
        }
        if (phase == "moved") {
            line.phase = TouchPhase::Moved;
            allowOnly(j, action, {"dx", "dy"}, context);
            line.value = Vec2(numberField(j, "dx"), numberField(j, "dy"));
        } else if (phase == "ended" || phase == "canceled") {
            line.phase = phase == "ended" ? TouchPhase::Ended : TouchPhase::Canceled;
            allowOnly(j, action, {}, context);
        } else {
            fail(phases);
        }
        if (!ps.touchDown) fail("touch " + quote(phase) + " with no touch down");
        // A move leaves the finger down; "ended" and "canceled" both free it for the next "began".
        if (line.phase != TouchPhase::Moved) ps.touchDown = false;
        return line;
    }

    // click, press, release: a control by object path.
    line.action = action == "click"   ? ScriptLine::Action::Click
                  : action == "press" ? ScriptLine::Action::Press
                                      : ScriptLine::Action::Release;
    allowOnly(j, action, {}, quote(action));
    // No world is at hand while parsing, so only the form of the path is checked. Whether the
    // object exists is found out when the line is played.
    if (!value.is_string() || value.get_ref<const std::string&>().empty()) {
        fail("expected " + quote(action) + ": an object path such as \"Canvas/Panel/Button\"");
    }
    line.path = value.get<std::string>();
    if (line.path.size() > InputScript::kMaxPathLength) {
        fail("object path longer than " + std::to_string(InputScript::kMaxPathLength) +
             " characters");
    }
    return line;
}

// Lines that feed keys or the gamepad: they need not wait for a click's release as
// pointer lines do.
bool feedsInputOnly(ScriptLine::Action a) {
    return a == ScriptLine::Action::Key || a == ScriptLine::Action::Pad ||
           a == ScriptLine::Action::Axis;
}

// Blank lines count as comments too. The npos test must come first, since there is no character to
// look at then.
bool isComment(std::string_view line) {
    std::size_t i = line.find_first_not_of(" \t");
    return i == std::string_view::npos || line[i] == '#';
}

}  // namespace

// ---- reading ---------------------------------------------------------------------

ScriptParseResult InputScript::parse(std::string_view text, std::string_view fileName) {
    ScriptParseResult result;
    const std::string name(fileName);

    // Counts before parsing, so an oversized script yields one error and no work. A final newline
    // adds no line: "a\nb" and "a\nb\n" both count 2. Empty text counts 0 and gives a script that
    // is finished from the start.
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
        // Without a final newline this ends one past the size, which still stops the loop and
        // still reads as "no text left" in the error limit below.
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
                state->lines.push_back(std::move(line));
            } catch (const LineError& e) {
                // A bad line does not end the parse, so one run can report several mistakes.
                result.errors.push_back(where + e.text);
            }
        }
        // The closing note is added only if text remains; reaching the limit on the very last line
        // means nothing was cut short.
        if (result.errors.size() >= kMaxErrors && at < text.size()) {
            result.errors.push_back(name + ": too many errors; stopped after " +
                                    std::to_string(kMaxErrors));
            break;
        }
    }
    if (result.errors.empty()) result.script.emplace(InputScript(std::move(state)));
    return result;
}

ScriptParseResult InputScript::load(const std::string& path) {
    ScriptParseResult result;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        result.errors.push_back("cannot open " + path + ": " + std::strerror(errno));
        return result;
    }
    std::string text;
    char buf[1 << 16];
    bool tooBig = false;
    while (true) {
        std::size_t n = std::fread(buf, 1, sizeof buf, f);
        text.append(buf, n);
        // Tested after each block, so an oversized file costs at most one 64 KiB block beyond the
        // limit in memory.
        if (text.size() > kMaxFileBytes) {
            tooBig = true;
            break;
        }
        // A short read means either the end of the file or a failure; ferror below tells them
        // apart.
        if (n < sizeof buf) break;
    }
    bool readError = std::ferror(f) != 0;
    // Saved before fclose, which may overwrite errno.
    int readErrno = errno;
    std::fclose(f);
    if (readError) {
        result.errors.push_back("cannot read " + path + ": " + std::strerror(readErrno));
        return result;
    }
    if (tooBig) {
        result.errors.push_back(path + ": larger than " + std::to_string(kMaxFileBytes >> 20) +
                                " MiB");
        return result;
    }
    return parse(text, path);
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
    // Comes before any new line, so the control clicked in the previous call is let go before
    // another is pressed.
    if (s.releaseOwed) {
        s.releaseOwed = false;
        controls.release(s.clicked.get());  // null if the control went away meanwhile
        s.clicked.reset();
    }
    // Takes every line that has come due, not one per frame: after a long frame ending at 0.15,
    // lines at 0.10 and 0.12 both run now, in order.
    while (s.next < s.lines.size() && s.lines[s.next].t <= loopTime + kTimeSlack) {
        const ScriptLine& line = s.lines[s.next];
        // Stops without advancing, so the line is tried again next frame. With click A, key, click
        // B and a second key all due, this call presses A and feeds the first key; the next
        // releases A, presses B and feeds the second key. Later keys wait as well, which keeps the
        // file's order.
        if (clickPressed && !feedsInputOnly(line.action)) break;  // after the release
        ++s.next;
        switch (line.action) {
            case ScriptLine::Action::Key:
                input.setKey(line.key, line.down);
                break;
            case ScriptLine::Action::Pad:
                // Scripts have no line for plugging in a pad, so using a button or an axis implies
                // one. Nothing here reports it as gone again.
                input.setGamepadConnected(true);
                input.setGamepadButton(line.key, line.down);
                break;
            case ScriptLine::Action::Axis:
                input.setGamepadConnected(true);
                input.setGamepadAxis(line.key, line.amount);
                break;
            case ScriptLine::Action::Touch:
                switch (line.phase) {
                    case TouchPhase::Began:
                        input.touchBegan(line.value);
                        break;
                    case TouchPhase::Moved:
                        input.touchMoved(line.value);
                        break;
                    case TouchPhase::Ended:
                        input.touchEnded();
                        break;
                    // Stands for Canceled: parseLine() does not produce Stationary.
                    default:
                        input.touchCanceled();
                        break;
                }
                break;
            case ScriptLine::Action::Click:
            case ScriptLine::Action::Press:
            case ScriptLine::Action::Release: {
                // Looked up when the line is due, so a script may name objects that are created
                // during play.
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
                        // A click is spread over two calls: pressed now, released at the start of
                        // the next. Plain "press" owes nothing and stays down until the script's
                        // own "release".
                        s.releaseOwed = true;
                        s.clicked = Handle<GameObject>(control);
                        clickPressed = true;
                    }
                }
                break;
            }
        }
    }
    return std::nullopt;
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
