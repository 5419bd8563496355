// The velmar program end to end: it is started as players and scripts start it, and
// its exit code, trace and files are checked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/store/settings_store.h"
#include "support/program_runner.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;

using test::RunResult;

// Runs velmar through runProgram and judges it from outside, by its exit code, error text, JSON
// trace lines, printed object tree and saved settings. Each test gets a fresh folder, first writes
// there the input script or content its run needs, and then calls run, which hands that folder to
// the program. Runs within one test share the folder, so settings saved by one are there for the
// next. The helpers further down search the dumped tree for an object, so that the driving tests
// can check where the physics left it.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart, and the test name does
        // the same for tests within one process.
        dir_ = fs::temp_directory_path() /
               ("velmar-program-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a folder left by a run that ended before TearDown could still
        // be here with old settings in it.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs velmar headless with its own data folder, capturing both outputs.
    RunResult run(std::vector<std::string> args) { return test::runProgram(std::move(args), dir_); }

    fs::path writeScript(const std::string& name, const std::string& lines) {
        fs::path p = dir_ / name;
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the program is started.
        std::ofstream(p) << lines;
        return p;
    }

    fs::path writeContent(const std::string& sceneJson) {
        fs::path c = dir_ / "content";
        fs::create_directories(c / "scenes");
        // The list names a single scene, so a run with this content and no --scene option starts
        // with Broken.
        std::ofstream(c / "scenes.json") << R"({"scenes": ["Broken"]})";
        std::ofstream(c / "scenes" / "Broken.json") << sceneJson;
        return c;
    }

    fs::path dir_;
};

TEST_F(ProgramTest, SampleSceneRunsAndTracesItsLoadAndTheFinalState) {
    RunResult r = run({"--scene", "Sample", "--seconds", "2", "--trace"});
    ASSERT_EQ(r.exit, 0) << r.err;
    auto lines = r.lines;
    ASSERT_GE(lines.size(), 2u);
    auto scene =
        std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l["ev"] == "scene"; });
    // The search can come back with end(), which must not be dereferenced by the checks below.
    ASSERT_NE(scene, lines.end());
    EXPECT_EQ((*scene)["name"], "Sample");
    // The first scene loads before the clock has moved, so its event carries time 0.
    EXPECT_EQ((*scene)["t"], 0);
    EXPECT_EQ(lines.back()["ev"], "exit");
    EXPECT_NEAR(lines.back()["t"].get<double>(), 2.0, 1e-6);
    const auto& state = lines.back()["state"];
    for (const char* field :
         {"totalLvl", "selectedCar", "selectedLevel", "hitCount", "selectedMode", "isGameover"}) {
        EXPECT_TRUE(state.contains(field)) << field;
    }
    EXPECT_EQ(state["selectedLevel"], 1);
}

TEST_F(ProgramTest, SetAssignsGameStateAndRefusesBadFields) {
    RunResult ok = run({"--scene", "Sample", "--frames", "1", "--trace", "--set", "hitCount=3",
                        "--set", "isMakeHurdleEasy=true", "--set", "sceneName=StuntGamePlay"});
    ASSERT_EQ(ok.exit, 0) << ok.err;
    const auto state = ok.lines.back()["state"];
    // Each value takes the type of its field: 3 is compared as a number, true as a boolean and the
    // scene name as text.
    EXPECT_EQ(state["hitCount"], 3);
    EXPECT_EQ(state["isMakeHurdleEasy"], true);
    EXPECT_EQ(state["sceneName"], "StuntGamePlay");

    struct Case {
        std::string arg, message;
    };
    // In order: a field that does not exist, text for a number, a word that is not a boolean, and
    // an argument without an equals sign. Each must end with the usage code 2, not the code 1 of a
    // run that fails later.
    for (const Case& c : std::vector<Case>{
             {"noSuchField=1", "unknown game-state field 'noSuchField'"},
             {"hitCount=abc", "needs a whole number, got 'abc'"},
             {"isWinner=maybe", "needs true, false, 1 or 0"},
             {"hitCount", "expected FIELD=VALUE"},
         }) {
        RunResult bad = run({"--scene", "Sample", "--frames", "1", "--set", c.arg});
        EXPECT_EQ(bad.exit, 2) << c.arg;
        EXPECT_NE(bad.err.find(c.message), std::string::npos) << c.arg << ": " << bad.err;
    }
}

TEST_F(ProgramTest, StoreWritesBeforeTheFirstSceneAndRefusesNonIntegers) {
    RunResult ok = run({"--scene", "Sample", "--frames", "1", "--trace", "--store",
                        "TotalEarning=750", "--store", "3UnlockCar=1"});
    ASSERT_EQ(ok.exit, 0) << ok.err;
    bool traced = false;
    for (const auto& line : ok.lines) {
        if (line["ev"] == "store" && line["key"] == "TotalEarning" && line["value"] == 750)
            traced = true;
    }
    EXPECT_TRUE(traced);
    // The program has ended by now, so this reads what it left on disk rather than anything held
    // in memory.
    SettingsStore saved(dir_ / "data");
    EXPECT_EQ(saved.getInt("TotalEarning"), 750);
    EXPECT_EQ(saved.getInt("3UnlockCar"), 1);

    // Only a plain whole number is taken: no fraction, leading space or plus sign. 99999999999 is
    // all digits but exceeds a 32-bit integer, whose largest value is 2147483647. The last two
    // lack a key and a value.
    for (const std::string arg :
         {"TotalEarning=abc", "TotalEarning=1.5", "TotalEarning= 5", "TotalEarning=+5",
          "TotalEarning=99999999999", "=5", "TotalEarning"}) {
        RunResult bad = run({"--scene", "Sample", "--frames", "1", "--store", arg});
        EXPECT_EQ(bad.exit, 2) << arg;
        EXPECT_NE(bad.err.find("--store"), std::string::npos) << arg << ": " << bad.err;
    }
    // A refused value changes nothing that was saved.
    SettingsStore after(dir_ / "data");
    // The refused runs used the same data folder, and a new store is opened to read it again, so
    // 750 here means that none of them wrote over the saved value.
    EXPECT_EQ(after.getInt("TotalEarning"), 750);
}

TEST_F(ProgramTest, AFirstSceneThatCannotLoadEndsTheProgramWithItsError) {
    fs::path content = writeContent(R"({"objects": [{"name": "A", "layer": "NoSuchLayer"}]})");
    RunResult r = run({"--content", content.string(), "--frames", "1"});
    EXPECT_EQ(r.exit, 1);
    EXPECT_NE(r.err.find("Broken.json"), std::string::npos) << r.err;
    // The error holds both the file name and the path inside the file, here the layer of the first
    // object.
    EXPECT_NE(r.err.find("/objects/0/layer"), std::string::npos) << r.err;

    RunResult unknown = run({"--scene", "NoSuchScene", "--frames", "1"});
    EXPECT_EQ(unknown.exit, 1);
    EXPECT_NE(unknown.err.find("no scene named 'NoSuchScene'"), std::string::npos) << unknown.err;
}

TEST_F(ProgramTest, DumpTreePrintsEveryObjectWithItsPose) {
    RunResult r = run({"--scene", "Sample", "--frames", "1", "--dump-tree"});
    ASSERT_EQ(r.exit, 0) << r.err;
    // The run has no --trace, so the tree is the only thing on standard output and the whole of it
    // parses as one JSON document.
    auto tree = nlohmann::json::parse(r.out);
    ASSERT_TRUE(tree["objects"].is_array());
    ASSERT_FALSE(tree["objects"].empty());
    const auto& first = tree["objects"][0];
    for (const char* key : {"name", "path", "activeSelf", "activeInHierarchy", "tag", "layer",
                            "position", "rotation", "scale", "children"}) {
        EXPECT_TRUE(first.contains(key)) << key;
    }
    // A root has no parent, so its path is just its name; a child's path has the parents' names in
    // front, as in Crate/Lid.
    EXPECT_EQ(first["path"], first["name"]);
}

TEST_F(ProgramTest, AScriptLineNamingAMissingObjectFailsTheRunWithItsLine) {
    // The first line is valid and the second names an object that is not there, so the :2: in the
    // error shows that lines are counted from 1.
    fs::path script = writeScript("route.input",
                                  "{\"t\": 0.0, \"key\": \"Up\", \"down\": true}\n"
                                  "{\"t\": 0.1, \"click\": \"No/Such/Button\"}\n");
    RunResult r = run({"--scene", "Sample", "--seconds", "1", "--input", script.string()});
    EXPECT_EQ(r.exit, 1);
    EXPECT_NE(r.err.find(":2:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("No/Such/Button"), std::string::npos) << r.err;
}

TEST_F(ProgramTest, UntilSceneStopsOnceItHasLoaded) {
    // No --seconds or --frames is given, so reaching the scene is what has to end this run.
    RunResult r = run({"--scene", "Sample", "--until-scene", "Sample", "--trace"});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.lines.back()["ev"], "exit");
}

// Stop conditions that could never be met would run for ever: they are refused before
// anything runs (the run is given an alarm, so a regression fails instead of hanging).
TEST_F(ProgramTest, AStopThatCouldNeverComeIsAUsageError) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const Case cases[] = {
        {{"--seconds", "nan"},
         "velmar: --seconds nan: expected seconds of loop time, a number from 0 to 10000000\n"},
        {{"--seconds", "1e300"},
         "velmar: --seconds 1e300: expected seconds of loop time, a number from 0 to 10000000\n"},
        {{"--until-scene", "NoSuch"},
         "velmar: --until-scene 'NoSuch': no such scene in this build (scenes: Splash, Menu, "},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--scene", "Sample"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.begin(), {VELMAR_PROGRAM, "--headless", "--data-dir", (dir_ / "data").string()});
        RunResult r = test::runProcess(args, dir_, [] { ::alarm(20); });
        EXPECT_EQ(r.exit, 2) << c.args[1];
        EXPECT_EQ(r.err.substr(0, c.error.size()), c.error);
    }
}

// A scripted click goes through the event system and the button's control binding, and
// lands one frame after its press, as a real click does.
TEST_F(ProgramTest, AScriptedClickCallsTheButtonsBoundOperations) {
    fs::path script = writeScript("click.input",
                                  "# two clicks on the sample's button\n"
                                  "{\"t\": 0.5, \"click\": \"Canvas/AddButton\"}\n"
                                  "{\"t\": 1.0, \"click\": \"Canvas/AddButton\"}\n");
    RunResult r =
        run({"--scene", "Sample", "--seconds", "2", "--input", script.string(), "--trace"});
    ASSERT_EQ(r.exit, 0) << r.err;
    std::vector<std::pair<double, std::string>> counts;
    for (const auto& line : r.lines) {
        // Other events need not have a text field, so they are skipped before it is read.
        if (line["ev"] != "log") continue;
        std::string text = line["text"];
        if (text.rfind("sample counter: ", 0) == 0)
            counts.emplace_back(line["t"].get<double>(), text);
    }
    // Two clicks with two bound operations each make four log lines. The counter goes 0, 1, 2 and
    // the lid 10, 9, 8, so the lines read 1, 9, 2, 8. Asserting the size first keeps the indexing
    // below within the vector.
    ASSERT_EQ(counts.size(), 4u) << r.out;
    EXPECT_EQ(counts[0].second, "sample counter: 1");  // Counter.Add(1)
    EXPECT_EQ(counts[1].second, "sample counter: 9");  // then Crate/Lid.Add(-1)
    EXPECT_EQ(counts[3].second, "sample counter: 8");
    // At 60 frames a second, 0.5 s is frame 30 and the release falls on frame 31, which gives
    // 31/60. The second click, pressed at frame 60, lands at 61/60 in the same way.
    EXPECT_NEAR(counts[0].first, 31.0 / 60.0, 1e-6);  // pressed at 0.5 s, released a frame later
    EXPECT_NEAR(counts[2].first, 61.0 / 60.0, 1e-6);
}

// Holding a control that slows the game shows in the trace as two time-scale changes,
// and game time runs ten times slower between them while loop time does not.
TEST_F(ProgramTest, TimeScaleChangesAreTracedWhereTheyHappen) {
    fs::path script = writeScript("slow.input",
                                  "{\"t\": 0.5, \"press\": \"Canvas/SlowButton\"}\n"
                                  "{\"t\": 1.5, \"release\": \"Canvas/SlowButton\"}\n");
    RunResult r =
        run({"--scene", "Sample", "--seconds", "2", "--input", script.string(), "--trace"});
    ASSERT_EQ(r.exit, 0) << r.err;
    std::vector<std::pair<double, float>> changes;
    for (const auto& line : r.lines) {
        if (line["ev"] == "timescale")
            changes.emplace_back(line["t"].get<double>(), line["value"].get<float>());
    }
    ASSERT_EQ(changes.size(), 2u) << r.out;
    EXPECT_NEAR(changes[0].first, 0.5, 1e-6);
    EXPECT_FLOAT_EQ(changes[0].second, 0.1f);
    // The release is found at 1.5 s although the game was slowed for the second before it. Had
    // script times followed game time, that second would have taken ten.
    EXPECT_NEAR(changes[1].first, 1.5, 1e-6);
    EXPECT_FLOAT_EQ(changes[1].second, 1.0f);
}

// The virtual clock and the seeded random source make a headless run repeatable: the
// same seed and input give the same trace, line for line.
TEST_F(ProgramTest, TheSameSeedAndInputReplayTheSameRun) {
    fs::path script = writeScript("route.input",
                                  "{\"t\": 0.2, \"press\": \"Canvas/SlowButton\"}\n"
                                  "{\"t\": 0.7, \"release\": \"Canvas/SlowButton\"}\n"
                                  "{\"t\": 0.9, \"click\": \"Canvas/AddButton\"}\n");
    std::vector<std::string> args = {"--scene", "Sample",     "--seconds", "1.5",
                                     "--seed",  "42",         "--input",   script.string(),
                                     "--trace", "--dump-tree"};
    RunResult first = run(args);
    RunResult second = run(args);
    ASSERT_EQ(first.exit, 0) << first.err;
    EXPECT_FALSE(first.out.empty());
    // The outputs are compared as whole texts, so a difference in one trace line or in the final
    // pose of one object fails the test.
    EXPECT_EQ(first.out, second.out);
}

// The pose of the object at `path` in a --dump-tree document.
const nlohmann::json* findInTree(const nlohmann::json& objects, const std::string& path) {
    // The search goes depth first and looks at an object before its children; if two share a path,
    // the first one wins. The result points into the given document, which must outlive it. Each
    // object needs a path and a children list, since reading a missing key of a const JSON value
    // is undefined.
    for (const auto& o : objects) {
        if (o["path"] == path) return &o;
        if (const nlohmann::json* found = findInTree(o["children"], path)) return found;
    }
    return nullptr;
}

nlohmann::json provingGroundTree(RunResult r) {
    // This check does not stop the test, so a failed run still reaches the parse below, which
    // throws if the output is not JSON.
    EXPECT_EQ(r.exit, 0) << r.err;
    return nlohmann::json::parse(r.out)["objects"];
}

std::string inputFile(const char* name) {
    // The path starts at the source folder, so it does not depend on the directory the tests are
    // started from.
    return std::string(VELMAR_SOURCE_DIR) + "/tests/runtime/inputs/" + name;
}

// The shipped proving ground with real physics: full throttle drives the car into the
// wall of blocks and shoves the blocks in its path down the road, leaving the others.
TEST_F(ProgramTest, FullThrottleDrivesTheCarIntoTheWallAndShovesItsBlocks) {
    auto tree = provingGroundTree(run({"--scene", "ProvingGround", "--seconds", "7", "--input",
                                       inputFile("proving_ground_wall.input"), "--dump-tree"}));
    const nlohmann::json* car = findInTree(tree, "Car");
    const nlohmann::json* hit = findInTree(tree, "Wall/Block02");
    const nlohmann::json* aside = findInTree(tree, "Wall/Block00");
    // All three pointers are dereferenced below, and findInTree gives null for a path it does not
    // find.
    ASSERT_TRUE(car && hit && aside);
    EXPECT_GT((*car)["position"][2].get<double>(), 70.0);  // reached the wall
    EXPECT_GT((*hit)["position"][2].get<double>(), 72.0);  // pushed on from z = 70
    EXPECT_NEAR((*aside)["position"][2].get<double>(), 70.0, 0.5);
}

// The on-screen controls drive like the keys: gas, a spell of left, then the handbrake
// brings the car to a stand, turned to the left of where it started.
TEST_F(ProgramTest, OnScreenControllerButtonsSteerAndStopTheCar) {
    std::vector<std::string> args = {"--scene", "ProvingGround", "--input",
                                     inputFile("proving_ground_buttons.input"), "--dump-tree"};
    // Each call is a whole new run from time 0 that stops at the given second. As the input is the
    // same, the 8 s run passes through the state where the 7 s run ended, and the difference
    // between the two is the movement in the last second.
    auto at = [&](const char* seconds) {
        std::vector<std::string> a = args;
        a.insert(a.end(), {"--seconds", seconds});
        nlohmann::json tree = provingGroundTree(run(a));
        const nlohmann::json* car = findInTree(tree, "Car");
        EXPECT_TRUE(car);
        // A missing car has already failed the check above; the zero position just keeps the
        // indexing below valid.
        return car ? (*car)["position"] : nlohmann::json::array({0, 0, 0});
    };
    nlohmann::json late = at("7"), later = at("8");
    EXPECT_LT(late[0].get<double>(), -3.0);  // went left
    EXPECT_GT(late[2].get<double>(), 5.0);   // and ahead
    // The distance is measured on the ground plane, x and z, so settling up or down on the
    // suspension does not count.
    double moved = std::hypot(later[0].get<double>() - late[0].get<double>(),
                              later[2].get<double>() - late[2].get<double>());
    EXPECT_LT(moved, 0.2);  // standing still
}

}  // namespace
}  // namespace velmar
