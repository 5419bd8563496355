#include "platform/input/input_script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"

namespace velmar {
namespace {

using Log = std::vector<std::string>;

// Gives one string for either outcome, so a single comparison covers valid and broken text.
std::string firstError(std::string_view text) {
    ScriptParseResult r = InputScript::parse(text, "route.input");
    return r.errors.empty() ? "<valid>" : r.errors.front();
}

// ---- reading ---------------------------------------------------------------------

struct ErrorCase {
    // Both members are bare pointers, so whatever they point to has to last as long as the test
    // cases do.
    const char* text;
    const char* error;
};

class ScriptParseErrors : public ::testing::TestWithParam<ErrorCase> {};

// Each case must give exactly one message: a faulty line may not set off follow-up errors. The
// size is asserted because errors[0] is read next.
TEST_P(ScriptParseErrors, ExactMessage) {
    const ErrorCase& c = GetParam();
    ScriptParseResult r = InputScript::parse(c.text, "route.input");
    EXPECT_FALSE(r.ok());
    ASSERT_EQ(r.errors.size(), 1u) << r.message();
    EXPECT_EQ(r.errors[0], c.error);
}

// One character over the limit. The long strings live at namespace scope because the cases below
// keep only their c_str() pointers.
const std::string kLongPath(InputScript::kMaxPathLength + 1, 'p');
const std::string kLongPathLine = R"({"t": 0, "click": ")" + kLongPath + R"("})";
// A valid line padded with spaces, so that its length is the only thing wrong with it.
const std::string kLongLine =
    R"({"t": 0, "key": "Up", "down": true})" + std::string(InputScript::kMaxLineLength, ' ');

INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptParseErrors,
    ::testing::Values(
        ErrorCase{R"({"t": 0, "key": "Up"})", R"(route.input:1: expected "down": true or false)"},
        ErrorCase{R"({"t": 0, "key": "Up", "down": 1})",
                  R"(route.input:1: expected "down": true or false)"},
        ErrorCase{R"({"t": 0, "key": "Upp", "down": true})", R"(route.input:1: unknown key "Upp")"},
        ErrorCase{R"({"t": 0, "key": 38, "down": true})",
                  R"(route.input:1: expected "key": a key name such as "Up" or "Space")"},
        ErrorCase{R"({"t": 0, "key": "Up", "down": true,)", "route.input:1: bad JSON at column 36"},
        ErrorCase{"t=0 key=Up", "route.input:1: bad JSON at column 2"},
        ErrorCase{R"([0, "Up"])", "route.input:1: expected a JSON object"},
        ErrorCase{R"({"t": 0, "t": 1, "click": "A"})", R"(route.input:1: field "t" given twice)"},
        ErrorCase{R"({"key": "Up", "down": true})",
                  R"(route.input:1: expected "t": seconds since the start)"},
        ErrorCase{R"({"t": "0", "key": "Up", "down": true})",
                  R"(route.input:1: expected "t": seconds since the start)"},
        ErrorCase{R"({"t": 1e400, "key": "Up", "down": true})",
                  "route.input:1: bad JSON (a number out of range)"},
        ErrorCase{R"({"t": -0.5, "key": "Up", "down": true})",
                  R"(route.input:1: "t" must not be negative)"},
        ErrorCase{"{\"t\": 3, \"key\": \"Up\", \"down\": true}\n"
                  "{\"t\": 2.5, \"key\": \"Up\", \"down\": false}",
                  R"(route.input:2: "t" goes back in time (2.5 after 3))"},
        ErrorCase{
            R"({"t": 0})",
            R"(route.input:1: expected an action: "key", "click", "press", "release", "touch", "pad", "axis", "gamepad", "mouse", "pointer", "focus", "screen", "steps" or "session")"},
        ErrorCase{R"({"t": 0, "key": "Up", "down": true, "click": "A"})",
                  R"(route.input:1: more than one action ("key" and "click"))"},
        ErrorCase{R"({"t": 0, "click": "A", "speed": 3})",
                  R"(route.input:1: unknown field "speed")"},
        ErrorCase{R"({"t": 0, "click": "A", "down": true})",
                  R"(route.input:1: "down" does not belong with "click")"},
        ErrorCase{
            R"({"t": 0, "press": ""})",
            R"(route.input:1: expected "press": an object path such as "Canvas/Panel/Button")"},
        ErrorCase{
            R"({"t": 0, "release": ["A"]})",
            R"(route.input:1: expected "release": an object path such as "Canvas/Panel/Button")"},
        ErrorCase{kLongPathLine.c_str(), "route.input:1: object path longer than 512 characters"},
        ErrorCase{kLongLine.c_str(), "route.input:1: line longer than 4096 bytes"},
        ErrorCase{R"({"t": 0, "touch": "pinched"})",
                  R"(route.input:1: expected "touch": "began", "moved", "ended" or "canceled")"},
        ErrorCase{R"({"t": 0, "touch": "began", "x": 1})",
                  R"(route.input:1: expected "y": a number)"},
        ErrorCase{R"({"t": 0, "touch": "began", "x": 1e39, "y": 0})",
                  R"(route.input:1: expected "x": a number)"},
        ErrorCase{R"({"t": 0, "touch": "began", "x": 1, "y": 2, "dx": 3})",
                  R"(route.input:1: "dx" does not belong with "touch": "began")"},
        ErrorCase{R"({"t": 0, "touch": "moved", "dx": 1, "dy": 1})",
                  R"(route.input:1: touch "moved" with no touch down)"},
        ErrorCase{R"({"t": 0, "touch": "ended"})",
                  R"(route.input:1: touch "ended" with no touch down)"},
        ErrorCase{"{\"t\": 0, \"touch\": \"began\", \"x\": 1, \"y\": 2}\n"
                  "{\"t\": 1, \"touch\": \"began\", \"x\": 1, \"y\": 2}",
                  R"(route.input:2: touch "began" while the touch is already down)"},
        ErrorCase{R"({"t": 0, "touch": "began", "x": 1, "y": 2, "finger": 10})",
                  R"(route.input:1: expected "finger": a finger number from 0 to 9)"},
        ErrorCase{R"({"t": 0, "touch": "began", "x": 1, "y": 2, "finger": 1.5})",
                  R"(route.input:1: expected "finger": a finger number from 0 to 9)"},
        ErrorCase{R"({"t": 0, "touch": "began", "x": 1, "y": 2, "finger": -1})",
                  R"(route.input:1: expected "finger": a finger number from 0 to 9)"},
        ErrorCase{R"({"t": 0, "click": "A", "finger": 1})",
                  R"(route.input:1: "finger" does not belong with "click")"},
        ErrorCase{"{\"t\": 0, \"touch\": \"began\", \"x\": 1, \"y\": 2}\n"
                  "{\"t\": 1, \"touch\": \"ended\", \"finger\": 1}",
                  R"(route.input:2: touch "ended" with finger 1 not down)"},
        ErrorCase{"{\"t\": 0, \"touch\": \"began\", \"x\": 1, \"y\": 2, \"finger\": 1}\n"
                  "{\"t\": 1, \"touch\": \"began\", \"x\": 1, \"y\": 2, \"finger\": 1}",
                  R"(route.input:2: touch "began" while finger 1 is already down)"},
        // Comments and blank lines count as lines.
        ErrorCase{"# route to the shop\n\n  # indented comment\n{\"t\": 0, \"key\": \"Q\"}",
                  R"(route.input:4: expected "down": true or false)"},
        ErrorCase{R"({"t": 0, "click": "A", "x": 1})",
                  R"(route.input:1: "x" does not belong with "click")"},
        // Gamepad lines.
        ErrorCase{R"({"t": 0, "pad": "Z", "down": true})",
                  R"(route.input:1: unknown gamepad button "Z")"},
        ErrorCase{R"({"t": 0, "pad": 1, "down": true})",
                  R"(route.input:1: expected "pad": a gamepad button such as "A" or "Start")"},
        ErrorCase{R"({"t": 0, "pad": "A"})", R"(route.input:1: expected "down": true or false)"},
        ErrorCase{R"({"t": 0, "pad": "A", "down": true, "value": 1})",
                  R"(route.input:1: "value" does not belong with "pad")"},
        ErrorCase{R"({"t": 0, "axis": "Throttle", "value": 1})",
                  R"(route.input:1: unknown gamepad axis "Throttle")"},
        ErrorCase{R"({"t": 0, "axis": "LeftX"})",
                  R"(route.input:1: expected "value": a number within -1 and 1)"},
        ErrorCase{R"({"t": 0, "axis": "RightTrigger", "value": "full"})",
                  R"(route.input:1: expected "value": a number within 0 and 1)"},
        ErrorCase{R"({"t": 0, "axis": "righttrigger", "value": -0.5})",
                  R"(route.input:1: "value" of "RightTrigger" must be within 0 and 1, not -0.5)"},
        ErrorCase{R"({"t": 0, "axis": "LeftY", "value": 1.5})",
                  R"(route.input:1: "value" of "LeftY" must be within -1 and 1, not 1.5)"},
        ErrorCase{R"({"t": 0, "axis": "LeftX", "value": 0, "down": true})",
                  R"(route.input:1: "down" does not belong with "axis")"},
        ErrorCase{R"({"t": 0, "pad": "A", "down": true, "axis": "LeftX"})",
                  R"(route.input:1: more than one action ("pad" and "axis"))"},
        // Device lines.
        ErrorCase{R"({"t": 0, "gamepad": "plugged"})",
                  R"(route.input:1: expected "gamepad": "connected" or "disconnected")"},
        ErrorCase{R"({"t": 0, "mouse": "click", "x": 1, "y": 2})",
                  R"(route.input:1: expected "mouse": "down", "up" or "move")"},
        ErrorCase{R"({"t": 0, "pointer": "move", "x": 1, "y": 2})",
                  R"(route.input:1: expected "pointer": "down" or "up")"},
        ErrorCase{R"({"t": 0, "pointer": "down", "x": 1})", R"(route.input:1: expected "y": a number)"},
        ErrorCase{R"({"t": 0, "focus": 1})", R"(route.input:1: expected "focus": true or false)"},
        ErrorCase{R"({"t": 0, "screen": [1280, 0]})",
                  R"(route.input:1: expected "screen": [width, height] in pixels, each from 1 to 16384)"},
        // Recordings.
        ErrorCase{R"({"t": 0, "steps": [0.016]})",
                  R"(route.input:1: "steps" belong to a recording, after its "session" line)"},
        ErrorCase{"{\"t\": 0, \"key\": \"Up\", \"down\": true}\n"
                  R"({"t": 0, "session": {"version": 1, "source": "window", "seed": 1, "scene": "A"}})",
                  R"(route.input:2: a recording's "session" must be its first line)"},
        ErrorCase{R"({"t": 0, "session": {"version": 2, "source": "window", "seed": 1, "scene": "A"}})",
                  R"(route.input:1: expected the session's "version": 1 (this build reads version 1))"},
        ErrorCase{R"({"t": 0, "session": {"version": 1, "source": "window", "seed": -1, "scene": "A"}})",
                  R"(route.input:1: expected the session's "seed": a whole number from 0 to 18446744073709551615)"},
        ErrorCase{R"({"t": 0, "session": {"version": 1, "source": "tv", "seed": 1, "scene": "A"}})",
                  R"(route.input:1: expected "source": "window" or "headless")"},
        ErrorCase{R"({"t": 0, "session": {"version": 1, "source": "window", "seed": 1, "scene": "A", "store": {"Coins": 1.5}}})",
                  R"(route.input:1: expected the session's "store" value of "Coins": a whole number within 32 bits)"},
        ErrorCase{R"({"t": 0, "session": {"version": 1, "source": "window", "seed": 1, "scene": "A", "pid": 4}})",
                  R"(route.input:1: unknown field "pid" of the session)"},
        ErrorCase{"{\"t\": 0, \"session\": {\"version\": 1, \"source\": \"window\", \"seed\": 1, \"scene\": \"A\"}}\n"
                  R"({"t": 0, "steps": [0.5, -0.1]})",
                  R"(route.input:2: expected "steps": a list of 1 to 240 frame steps, each from 0 to 3600 seconds)"},
        ErrorCase{"{\"t\": 0, \"session\": {\"version\": 1, \"source\": \"window\", \"seed\": 1, \"scene\": \"A\"}}\n"
                  "{\"t\": 0, \"steps\": [0.5, 0.25]}\n"
                  R"({"t": 1, "steps": [0.5]})",
                  R"(route.input:3: "t" of a steps line is where the frames before it end (0.75), not 1)"},
        ErrorCase{"{\"t\": 0, \"session\": {\"version\": 1, \"source\": \"window\", \"seed\": 1, \"scene\": \"A\"}}\n"
                  R"({"t": 0, "click": "Canvas/Play"})",
                  R"(route.input:2: a window's recording has no "click" lines: it holds what the window's devices fed)"}));

// Every kind of line a recording writes reads back to the same line, floats exactly.
TEST(InputScriptTest, WrittenLinesReadBackTheSame) {
    const char* lines[] = {
        R"({"t":0.016666666666666666,"key":"Left Shift","down":true})",
        R"({"t":1.5,"pad":"A","down":false})",
        R"({"t":1.5,"axis":"LeftX","value":-0.30000001192092896})",
        R"({"t":2,"touch":"began","x":640.25,"y":360,"finger":2})",
        R"({"t":2,"touch":"moved","dx":-3.5,"dy":0.10000000149011612,"finger":2})",
        R"({"t":2,"touch":"canceled","finger":2})",
        R"({"t":2.25,"gamepad":"disconnected"})",
        R"({"t":3,"mouse":"move","x":12.5,"y":700})",
        R"({"t":3,"mouse":"down","x":12.5,"y":700})",
        R"({"t":3,"pointer":"up","x":12.5,"y":700})",
        R"({"t":4,"focus":false})",
        R"({"t":4,"screen":[1600.0,720.0]})",
        R"({"t":5,"click":"Canvas/Panel/Play"})",
    };
    std::string text;
    for (const char* l : lines) text += std::string(l) + "\n";
    ScriptParseResult r = InputScript::parse(text, "r.input");
    ASSERT_TRUE(r.ok()) << r.message();
    ASSERT_EQ(r.script->lines().size(), std::size(lines));
    std::string again;
    for (const ScriptLine& line : r.script->lines()) again += scriptLineJson(line) + "\n";
    ScriptParseResult reread = InputScript::parse(again, "again.input");
    ASSERT_TRUE(reread.ok()) << reread.message() << "\n" << again;
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        const ScriptLine& a = r.script->lines()[i];
        const ScriptLine& b = reread.script->lines()[i];
        EXPECT_EQ(a.t, b.t) << lines[i];
        EXPECT_EQ(a.action, b.action) << lines[i];
        EXPECT_EQ(a.key, b.key) << lines[i];
        EXPECT_EQ(a.down, b.down) << lines[i];
        EXPECT_EQ(a.amount, b.amount) << lines[i];
        EXPECT_EQ(a.path, b.path) << lines[i];
        EXPECT_EQ(a.phase, b.phase) << lines[i];
        EXPECT_EQ(a.finger, b.finger) << lines[i];
        EXPECT_EQ(a.value, b.value) << lines[i];
        EXPECT_EQ(a.change, b.change) << lines[i];
    }
}

TEST(InputScriptTest, ARecordingBringsItsSessionAndSteps) {
    ScriptParseResult r = InputScript::parse(
        R"({"t": 0, "session": {"version": 1, "source": "window", "seed": 18446744073709551615, )"
        R"("scene": "Gameplay", "sets": ["selectedMode=0", "selectedLevel=2"], )"
        R"("store": {"TotalEarning": 750, "3UnlockCar": 1}, "memoryMb": 4096, "quality": 1, )"
        R"("ads": "fill=0", "analytics": ""}})"
        "\n{\"t\": 0, \"steps\": [0.25, 0.5]}\n"
        "{\"t\": 0.25, \"key\": \"Up\", \"down\": true}\n"
        "{\"t\": 0.75, \"steps\": [0.125]}\n",
        "rec.input");
    ASSERT_TRUE(r.ok()) << r.message();
    ASSERT_TRUE(r.script->session());
    const RecordedSession& s = *r.script->session();
    EXPECT_EQ(s.source, RecordedSession::Source::Window);
    EXPECT_EQ(s.seed, 18446744073709551615ull);
    EXPECT_EQ(s.scene, "Gameplay");
    EXPECT_EQ(s.sets, (std::vector<std::string>{"selectedMode=0", "selectedLevel=2"}));
    EXPECT_EQ(s.store.size(), 2u);
    EXPECT_EQ(s.memoryMb, 4096);
    EXPECT_EQ(s.quality, 1);
    EXPECT_EQ(s.ads, "fill=0");
    EXPECT_EQ(r.script->steps(), (std::vector<double>{0.25, 0.5, 0.125}));
    ASSERT_EQ(r.script->lines().size(), 1u);  // the session and steps are not lines that run
    EXPECT_EQ(r.script->lines()[0].key, "Up");
}

TEST(InputScriptTest, ErrorsAreListedInFileOrderUpToACap) {
    ScriptParseResult two = InputScript::parse(
        "{\"t\": 0, \"key\": \"Up\"}\n{\"t\": 1, \"click\": \"A\"}\n{\"t\": 2}\n", "r.input");
    EXPECT_EQ(
        two.errors,
        (std::vector<std::string>{
            R"(r.input:1: expected "down": true or false)",
            R"(r.input:3: expected an action: "key", "click", "press", "release", "touch", "pad", "axis", "gamepad", "mouse", "pointer", "focus", "screen", "steps" or "session")"}));
    EXPECT_EQ(two.message(), two.errors[0] + "\n" + two.errors[1]);

    std::string many;
    for (int i = 0; i < 50; ++i) many += "{\"t\": 0}\n";
    ScriptParseResult capped = InputScript::parse(many, "r.input");
    ASSERT_EQ(capped.errors.size(), InputScript::kMaxErrors + 1);
    EXPECT_EQ(capped.errors.back(), "r.input: too many errors; stopped after 20");
}

TEST(InputScriptTest, LineCountIsCapped) {
    std::string text;
    for (std::size_t i = 0; i < InputScript::kMaxLines; ++i) text += "#\n";
    EXPECT_EQ(firstError(text), "<valid>") << "exactly the cap, with its final newline";
    text += "#";
    EXPECT_EQ(firstError(text), "route.input: more than " + std::to_string(InputScript::kMaxLines) + " lines");
}

// The text mixes both kinds of line ending and has no newline at the end; neither may change what
// is read.
TEST(InputScriptTest, ValidScriptIsReadInFileOrder) {
    ScriptParseResult r = InputScript::parse(
        "# warm-up lap\r\n"
        "{\"t\": 0, \"key\": \"left shift\", \"down\": true}\r\n"
        "\r\n"
        "{\"t\": 0, \"click\": \"Canvas/Panel/PlayButton\"}\n"
        "{\"t\": 1.5, \"touch\": \"began\", \"x\": 640, \"y\": 360}\n"
        "{\"t\": 1.5, \"touch\": \"moved\", \"dx\": -4, \"dy\": 2.5}\n"
        "{\"t\": 2, \"touch\": \"ended\"}\n"
        "{\"t\": 2, \"touch\": \"began\", \"x\": 0, \"y\": 0}\n"
        "{\"t\": 3, \"touch\": \"canceled\"}\n"
        "{\"t\": 4, \"press\": \"DriveCanvas/Controller Buttons/Nos\"}\n"
        "{\"t\": 4, \"release\": \"DriveCanvas/Controller Buttons/Nos\"}",
        "route.input");
    ASSERT_TRUE(r.ok()) << r.message();
    const auto& lines = r.script->lines();
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0].line, 2);
    EXPECT_EQ(lines[0].action, ScriptLine::Action::Key);
    // Key names are matched without regard to case and stored in canonical form.
    EXPECT_EQ(lines[0].key, "Left Shift");
    EXPECT_TRUE(lines[0].down);
    EXPECT_EQ(lines[1].line, 4);
    EXPECT_EQ(lines[1].action, ScriptLine::Action::Click);
    EXPECT_EQ(lines[1].path, "Canvas/Panel/PlayButton");
    EXPECT_EQ(lines[2].phase, TouchPhase::Began);
    EXPECT_EQ(lines[2].value, Vec2(640, 360));
    EXPECT_EQ(lines[3].phase, TouchPhase::Moved);
    // A move stores its dx and dy in the same member that holds the position of a "began".
    EXPECT_EQ(lines[3].value, Vec2(-4, 2.5f));
    // Two lines may share a time; only going backwards is an error.
    EXPECT_EQ(lines[3].t, 1.5);
    EXPECT_EQ(lines[4].phase, TouchPhase::Ended);
    EXPECT_EQ(lines[6].phase, TouchPhase::Canceled);
    EXPECT_EQ(lines[7].action, ScriptLine::Action::Press);
    EXPECT_EQ(lines[8].action, ScriptLine::Action::Release);
    EXPECT_EQ(r.script->fileName(), "route.input");

    // An empty script is valid and simply has nothing to play.
    EXPECT_TRUE(InputScript::parse("", "empty.input").ok());
}

// The names are written in several spellings and must all come out in canonical form, so that code
// comparing keys needs one spelling only.
TEST(InputScriptTest, GamepadLinesAreReadWithCanonicalNames) {
    ScriptParseResult r = InputScript::parse(
        "{\"t\": 0, \"pad\": \"leftshoulder\", \"down\": true}\n"
        "{\"t\": 0.5, \"axis\": \"LEFTX\", \"value\": -1}\n"
        "{\"t\": 1, \"axis\": \"RightTrigger\", \"value\": 0.25}\n"
        "{\"t\": 2, \"pad\": \"LeftShoulder\", \"down\": false}",
        "route.input");
    ASSERT_TRUE(r.ok()) << r.message();
    const auto& lines = r.script->lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].action, ScriptLine::Action::Pad);
    EXPECT_EQ(lines[0].key, "LeftShoulder");
    EXPECT_TRUE(lines[0].down);
    EXPECT_EQ(lines[1].action, ScriptLine::Action::Axis);
    EXPECT_EQ(lines[1].key, "LeftX");
    // -1 is the very end of the stick's range and still allowed.
    EXPECT_EQ(lines[1].amount, -1);
    EXPECT_EQ(lines[2].key, "RightTrigger");
    EXPECT_EQ(lines[2].amount, 0.25f);
    EXPECT_FALSE(lines[3].down);
}

class InputScriptFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side out of each other's folder.
        dir = std::filesystem::path(::testing::TempDir()) /
              ("input_script_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string write(const std::string& name, const std::string& text) {
        std::string path = (dir / name).string();
        // Binary mode keeps the bytes and the size exactly as given. The stream is a temporary
        // that closes at the end of this statement, so the file is complete before anyone loads
        // it.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::filesystem::path dir;
};

TEST_F(InputScriptFiles, LoadReadsAFileAndNamesItInErrors) {
    std::string good = write("good.input", "{\"t\": 0, \"key\": \"Up\", \"down\": true}\n");
    ScriptParseResult r = InputScript::load(good);
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(r.script->lines().size(), 1u);
    // The script goes by the full path it was loaded from, and error messages begin with the same
    // path.
    EXPECT_EQ(r.script->fileName(), good);

    std::string bad = write("bad.input", "{\"t\": 0, \"key\": \"Up\"}\n");
    EXPECT_EQ(InputScript::load(bad).message(), bad + R"(:1: expected "down": true or false)");
}

TEST_F(InputScriptFiles, UnreadableFilesAreClearErrors) {
    std::string missing = (dir / "missing.input").string();
    EXPECT_EQ(InputScript::load(missing).message(),
              "cannot open " + missing + ": No such file or directory");
    EXPECT_EQ(InputScript::load(dir.string()).message(),
              "cannot read " + dir.string() + ": not a regular file but a directory");
    // A FIFO would block an open for reading until a writer came: refused at once.
    std::string fifo = (dir / "fifo.input").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(InputScript::load(fifo).message(),
              "cannot read " + fifo + ": not a regular file but a FIFO");
    std::string huge = write("huge.input", "");
    std::filesystem::resize_file(huge, InputScript::kMaxFileBytes + 1);  // sparse
    EXPECT_EQ(InputScript::load(huge).message(), huge + ": larger than 64 MiB");
}

// ---- playing ---------------------------------------------------------------------

// Writes down what the game's code would see each frame: keys, the pointer, touches.
class Watcher : public Behaviour {
public:
    // Neither pointer is owned or checked: both must be set before the first frame runs update().
    Input* input = nullptr;
    Log* log = nullptr;
    // The axis is logged only when it differs from this, so a trigger at rest stays out of the
    // log.
    float lastTrigger = 0;

protected:
    // The order of these checks fixes the order of entries within a frame: keys, pad button,
    // trigger, pointer, touches. The expected logs below depend on it, so moving a check changes
    // them.
    void update() override {
        std::string f = "F" + std::to_string(time().frameCount());
        for (const char* k : {"Up", "Space", "Left Shift"}) {
            if (input->keyDown(k)) log->push_back(f + " " + k + " down");
            if (input->keyUp(k)) log->push_back(f + " " + k + " up");
        }
        if (input->gamepadButtonDown("A")) log->push_back(f + " pad A down");
        if (input->gamepadButtonUp("A")) log->push_back(f + " pad A up");
        if (float v = input->gamepadAxis("RightTrigger"); v != lastTrigger) {
            lastTrigger = v;
            // to_string gives six decimals; the first four characters turn 0.500000 into "0.50".
            log->push_back(f + " RightTrigger " + std::to_string(v).substr(0, 4));
        }
        if (input->pointerDown()) log->push_back(f + " pointer down");
        if (input->pointerUp()) log->push_back(f + " pointer up");
        for (int i = 0; i < input->touchCount(); ++i) {
            const Touch& t = input->touch(i);
            // A finger that is down but still would otherwise add an entry every frame.
            if (t.phase == TouchPhase::Stationary) continue;
            log->push_back(f + " touch " + std::string(touchPhaseName(t.phase)) + " at " +
                           std::to_string(int(t.position.x)) + "," +
                           std::to_string(int(t.position.y)));
        }
    }
};

class ScriptPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        in.attach(world);
        // Builds the paths the scripts use, such as "Canvas/Panel/PlayButton".
        GameObject* panel = world.createObject("Panel", world.createObject("Canvas"));
        play = world.createObject("PlayButton", panel)->addComponent<Button>();
        nos = world.createObject("Nos", panel)->addComponent<Button>();
        auto* watcher = world.createObject("Watcher")->addComponent<Watcher>();
        watcher->input = &in;
        watcher->log = &log;
        watch(*play, "play");
        watch(*nos, "nos");
    }
    // Logs the three events of a button with the frame number and the given name. The callbacks
    // outlive this call, so they hold their own copy of the name and pointers to the fixture's
    // world and log.
    void watch(Button& b, const std::string& name) {
        World* w = &world;
        Log* l = &log;
        auto note = [w, l, name](const char* what) {
            return [w, l, name, what] {
                l->push_back("F" + std::to_string(w->time().frameCount()) + " " + name + " " +
                             what);
            };
        };
        b.pressed.add(note("pressed"));
        b.released.add(note("released"));
        b.clicked.add(note("clicked"));
    }
    InputScript script(std::string_view text) {
        ScriptParseResult r = InputScript::parse(text, "route.input");
        // ASSERT cannot be used in a function that returns a value. After a failure an empty
        // script is returned, so the test goes on without touching a script that is not there.
        EXPECT_TRUE(r.ok()) << r.message();
        if (!r.ok()) return std::move(*InputScript::parse("", "route.input").script);
        return std::move(*r.script);
    }
    void runFrames(int n) {
        for (int i = 0; i < n; ++i) world.runFrame(1.0 / 60);
    }

    World world;
    Input in;
    // Built from the input above, so it has to be declared after it.
    EventSystem es{in};
    Button* play = nullptr;
    Button* nos = nullptr;
    Log log;
};

// A line plays in the first frame whose end is not before its time. 0.02 s lies between 1/60 and
// 2/60, so it plays in frame 2, and 0.51 s is 30.6 frames, so it plays in frame 31. Times such as
// 1 and 2 fall exactly on a frame's end, where rounding in the summed steps must not push the line
// into the next frame.
TEST_F(ScriptPlayTest, LineRunsInTheFirstFrameWhoseLoopTimeReachesIt) {
    struct Case {
        double t;
        int frame;  // frame k ends at loop time k/60
    };
    const Case cases[] = {{0, 1},     {1.0 / 60, 1}, {0.02, 2}, {0.5, 30},
                          {0.51, 31}, {1, 60},       {2, 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        // Each case has its own world, so its frame count starts afresh.
        World w;
        Input input;
        EventSystem events(input);
        input.attach(w);
        Log seen;
        auto* watcher = w.createObject("Watcher")->addComponent<Watcher>();
        watcher->input = &input;
        watcher->log = &seen;
        char text[96];
        // 17 significant digits bring a double back unchanged, so 1.0/60 is read as the very value
        // the frames are stepped by.
        std::snprintf(text, sizeof text, R"({"t": %.17g, "key": "Space", "down": true})", c.t);
        InputScript s = script(text);
        s.attach(w, input, events);
        while (!s.finished() && w.time().frameCount() < 200) w.runFrame(1.0 / 60);
        // One more frame after the script is done shows that the key press is not reported twice.
        w.runFrame(1.0 / 60);
        EXPECT_EQ(seen, (Log{"F" + std::to_string(c.frame) + " Space down"}));
    }
}

TEST_F(ScriptPlayTest, ClickSpansTwoFrames) {
    // 0.05 s is three frames, so the press falls in frame 3 and the release in frame 4.
    InputScript s = script(R"({"t": 0.05, "click": "Canvas/Panel/PlayButton"})");
    s.attach(world, in, es);
    runFrames(6);
    EXPECT_EQ(log, (Log{"F3 play pressed", "F3 pointer down", "F4 play released", "F4 play clicked",
                        "F4 pointer up"}));
    EXPECT_TRUE(s.finished());
    // A click also leaves the button selected.
    EXPECT_EQ(es.currentSelected().get(), &play->gameObject());
}

// The first click holds the pointer until frame 2. The Up line right after it plays at once, but
// the second click has to wait, and Space waits behind it because lines keep their file order.
// Frame 2 therefore releases one button and presses the other, and the pointer goes down and up
// within the same frame.
TEST_F(ScriptPlayTest, PointerLinesWaitForAClicksReleaseKeyLinesDoNot) {
    InputScript s = script(
        "{\"t\": 0, \"click\": \"Canvas/Panel/PlayButton\"}\n"
        "{\"t\": 0, \"key\": \"Up\", \"down\": true}\n"
        "{\"t\": 0, \"click\": \"Canvas/Panel/Nos\"}\n"
        "{\"t\": 0, \"key\": \"Space\", \"down\": true}\n");
    s.attach(world, in, es);
    runFrames(1);
    EXPECT_FALSE(s.finished());
    runFrames(3);
    EXPECT_EQ(log, (Log{"F1 play pressed", "F1 Up down", "F1 pointer down", "F2 play released",
                        "F2 play clicked", "F2 nos pressed", "F2 Space down", "F2 pointer down",
                        "F2 pointer up", "F3 nos released", "F3 nos clicked", "F3 pointer up"}));
    EXPECT_TRUE(s.finished());
}

// Unlike a click, the control stays held from frame 1 until the release line at 0.05 s, which is
// frame 3. Letting go over the same control still counts as a click.
TEST_F(ScriptPlayTest, PressAndReleaseHoldAControl) {
    InputScript s = script(
        "{\"t\": 0, \"press\": \"Canvas/Panel/Nos\"}\n"
        "{\"t\": 0.05, \"release\": \"Canvas/Panel/Nos\"}\n");
    s.attach(world, in, es);
    runFrames(5);
    EXPECT_EQ(log, (Log{"F1 nos pressed", "F1 pointer down", "F3 nos released", "F3 nos clicked",
                        "F3 pointer up"}));
}

TEST_F(ScriptPlayTest, MissingObjectStopsTheRunWithItsLine) {
    InputScript s = script(
        "# menu\n"
        "{\"t\": 0, \"key\": \"Up\", \"down\": true}\n"
        "\n"
        "{\"t\": 0, \"click\": \"Canvas/Panel/PlayButton\"}\n"
        "{\"t\": 0.1, \"click\": \"Canvas/Panel/Play\"}\n"
        "{\"t\": 0.1, \"key\": \"Space\", \"down\": true}\n");
    // The line number counts the comment and the blank line. "Play" is only the beginning of a
    // real button's name, which is not enough to match.
    const std::string expected = R"(route.input:5: no object "Canvas/Panel/Play" in the scene)";

    // Played directly: apply returns the error, then returns it again and runs nothing.
    Input direct;
    EventSystem events(direct);
    // This input is not attached to a world, so the test opens its frame by hand.
    direct.beginFrame();
    EXPECT_EQ(s.apply(0, world, direct, events), std::nullopt);
    EXPECT_EQ(s.apply(0.05, world, direct, events), std::nullopt);  // the click's release
    EXPECT_EQ(s.apply(0.1, world, direct, events), expected);
    EXPECT_EQ(s.error(), expected);
    EXPECT_EQ(s.apply(5, world, direct, events), expected);
    // Space has the same time as the failing line but comes after it, so it must not be played,
    // not even by the later call.
    EXPECT_FALSE(direct.key("Space"));
    // A script stopped by an error still has lines left and does not count as finished.
    EXPECT_FALSE(s.finished());

    // Attached: the runner hears it once.
    InputScript attached = script(R"({"t": 0, "press": "Canvas/Missing"})");
    std::vector<std::string> errors;
    attached.attach(world, in, es, [&](const std::string& e) { errors.push_back(e); });
    // The error remains, but the callback is called once and not in each of the three frames.
    runFrames(3);
    EXPECT_EQ(
        errors,
        (std::vector<std::string>{R"(route.input:1: no object "Canvas/Missing" in the scene)"}));
}

TEST_F(ScriptPlayTest, ClickOnAnUnusableControlDoesNothingButMovesThePointer) {
    play->setInteractable(false);
    nos->gameObject().setActive(false);  // inactive objects are still found, not pressed
    InputScript s = script(
        "{\"t\": 0, \"click\": \"Canvas/Panel/PlayButton\"}\n"
        "{\"t\": 0, \"click\": \"Canvas/Panel/Nos\"}\n");
    s.attach(world, in, es);
    runFrames(4);
    EXPECT_EQ(s.error(), std::nullopt);
    // Each click still takes its two frames, so the second begins in frame 2 as the first ends.
    // The buttons themselves log nothing, and neither click is an error.
    EXPECT_EQ(log, (Log{"F1 pointer down", "F2 pointer down", "F2 pointer up", "F3 pointer up"}));
}

TEST_F(ScriptPlayTest, ControlGoneBeforeItsClickReleases) {
    InputScript s = script(R"({"t": 0, "click": "Canvas/Panel/PlayButton"})");
    s.attach(world, in, es);
    runFrames(1);
    // Removed between press and release. The release then only lifts the pointer, and the script
    // ends normally; the play pointer must not be used after this.
    world.destroyImmediate(&play->gameObject());
    runFrames(2);
    EXPECT_EQ(log, (Log{"F1 play pressed", "F1 pointer down", "F2 pointer up"}));
    EXPECT_TRUE(s.finished());
}

// A move is relative, so (640, 360) with (10, -5) becomes (650, 355), and the end keeps that last
// position. The first touch drives the pointer too, which explains the pointer entries in frames 1
// and 3.
TEST_F(ScriptPlayTest, TouchLinesFeedTheFirstTouch) {
    InputScript s = script(
        "{\"t\": 0, \"touch\": \"began\", \"x\": 640, \"y\": 360}\n"
        "{\"t\": 0.02, \"touch\": \"moved\", \"dx\": 10, \"dy\": -5}\n"
        "{\"t\": 0.05, \"touch\": \"ended\"}\n");
    s.attach(world, in, es);
    runFrames(5);
    EXPECT_EQ(log, (Log{"F1 pointer down", "F1 touch began at 640,360", "F2 touch moved at 650,355",
                        "F3 pointer up", "F3 touch ended at 650,355"}));
}

// Two fingers at once: each line feeds the finger it names; the first drives the pointer.
TEST_F(ScriptPlayTest, TouchLinesWithAFingerFeedThatFinger) {
    InputScript s = script(
        "{\"t\": 0, \"touch\": \"began\", \"x\": 100, \"y\": 100}\n"
        "{\"t\": 0, \"touch\": \"began\", \"x\": 500, \"y\": 500, \"finger\": 1}\n"
        "{\"t\": 0.02, \"touch\": \"moved\", \"dx\": 10, \"dy\": 0, \"finger\": 1}\n"
        "{\"t\": 0.02, \"touch\": \"moved\", \"dx\": -3, \"dy\": 0, \"finger\": 0}\n"
        "{\"t\": 0.05, \"touch\": \"ended\", \"finger\": 1}\n"
        "{\"t\": 0.07, \"touch\": \"canceled\"}\n");
    s.attach(world, in, es);
    runFrames(6);
    EXPECT_EQ(log, (Log{"F1 pointer down", "F1 touch began at 100,100", "F1 touch began at 500,500",
                        "F2 touch moved at 97,100", "F2 touch moved at 510,500",
                        "F3 touch ended at 510,500", "F5 pointer up", "F5 touch canceled at 97,100"}));
    EXPECT_EQ(s.lines()[1].finger, 1);
    EXPECT_EQ(s.lines()[0].finger, 0);
}

TEST_F(ScriptPlayTest, GamepadLinesFeedThePadAndDoNotWaitForAClick) {
    InputScript s = script(
        "{\"t\": 0, \"click\": \"Canvas/Panel/PlayButton\"}\n"
        "{\"t\": 0, \"pad\": \"A\", \"down\": true}\n"
        "{\"t\": 0, \"axis\": \"RightTrigger\", \"value\": 1}\n"
        "{\"t\": 0.05, \"axis\": \"RightTrigger\", \"value\": 0.5}\n"
        "{\"t\": 0.05, \"pad\": \"A\", \"down\": false}\n");
    // Together with the last check this shows that the pad appears through the script alone.
    EXPECT_FALSE(in.gamepadConnected());
    s.attach(world, in, es);
    runFrames(4);
    // The pad lines play in frame 1 although the click is still held. The two at 0.05 s play in
    // frame 3.
    EXPECT_EQ(log, (Log{"F1 play pressed", "F1 pad A down", "F1 RightTrigger 1.00",
                        "F1 pointer down", "F2 play released", "F2 play clicked", "F2 pointer up",
                        "F3 pad A up", "F3 RightTrigger 0.50"}));
    EXPECT_TRUE(in.gamepadConnected()) << "a script that plays a pad has one";
    EXPECT_TRUE(s.finished());
}

// The script is gone before its line is due in frame 3, while the world keeps running to frame 6.
// The hook it left behind must neither play the line nor reach into the destroyed script.
TEST_F(ScriptPlayTest, DestroyedScriptLeavesItsHookQuiet) {
    {
        InputScript s = script(R"({"t": 0.05, "key": "Up", "down": true})");
        s.attach(world, in, es);
        runFrames(1);
    }
    runFrames(5);
    EXPECT_TRUE(log.empty());
}

TEST_F(ScriptPlayTest, MovedScriptKeepsPlaying) {
    // Declared outside the block so that the moved script outlives the one that was attached.
    std::optional<InputScript> holder;
    {
        InputScript s = script(R"({"t": 0.05, "key": "Up", "down": true})");
        s.attach(world, in, es);
        // Moved after attaching: the world's hook has to follow the script to its new place, since
        // the original is destroyed at the end of the block.
        holder.emplace(std::move(s));
    }
    runFrames(4);
    EXPECT_EQ(log, (Log{"F3 Up down"}));
    EXPECT_TRUE(holder->finished());
}

}  // namespace
}  // namespace velmar
