// The garage and the car selection played in the real program, headless, with the
// shipped content: scripted routes press the screens' buttons as a player does, and each
// run is checked through its trace (store writes in order, scenes, the log's problems, the
// game state at exit), its scene tree at exit and the store it leaves on disk, also
// after the program was killed right after a purchase.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/app/text_file.h"
#include "platform/store/settings_store.h"
#include "support/program_runner.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;
using test::RunResult;
using Writes = std::vector<std::pair<std::string, int>>;

constexpr const char* kGarage = "GarageCanvas";
constexpr const char* kPaintSlots = "GarageCanvas/CarDesignButtons/Palettes/Paint";

// The object at `path` in a --dump-tree, or null.
const nlohmann::json* findIn(const nlohmann::json& objects, const std::string& path) {
    for (const auto& o : objects) {
        if (o["path"] == path) return &o;
        const std::string prefix = o["path"].get<std::string>() + "/";
        if (path.compare(0, prefix.size(), prefix) == 0) return findIn(o["children"], path);
    }
    return nullptr;
}

std::string click(double t, const std::string& path) {
    return "{\"t\": " + std::to_string(t) + ", \"click\": \"" + path + "\"}";
}

class GarageFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("velmar-garage-flow-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path route(const std::vector<std::string>& lines) {
        fs::path p = dir_ / ("route" + std::to_string(routes_++) + ".input");
        std::ofstream out(p);
        for (const auto& l : lines) out << l << "\n";
        return p;
    }

    // A headless run with the trace and the tree dump; `data` keeps the store between runs.
    RunResult run(std::vector<std::string> args, const std::string& data = "run") {
        args.insert(args.begin(), {"--seed", "7", "--trace", "--dump-tree"});
        RunResult r = test::runProgram(std::move(args), dir_ / data);
        tree_ = r.tree() ? (*r.tree())["objects"] : nlohmann::json::array();
        return r;
    }

    bool active(const std::string& path) {
        const nlohmann::json* o = findIn(tree_, path);
        EXPECT_NE(o, nullptr) << "no " << path << " in the tree";
        return o && (*o)["activeSelf"].get<bool>();
    }

    fs::path dir_;
    nlohmann::json tree_;
    int routes_ = 0;
};

// From the menu, on a new game: the starting coins are written once and the first car is
// on show, whatever car was chosen before, with its design buttons and no buy button.
TEST_F(GarageFlowTest, TheMenusGarageButtonOpensTheGarageOnTheFirstCarWithFiveHundredCoins) {
    RunResult r = run({"--set", "selectedCar=2", "--input",
                       route({click(3.5, "MenuCanvas/GarageButton")}).string(), "--seconds", "5"});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.sceneNames(), (std::vector<std::string>{"Splash", "Menu", "Garage"}));
    EXPECT_EQ(r.storeWrites(), (Writes{{"TotalEarning", 500}}));
    EXPECT_EQ(r.problems(), std::vector<std::string>{});
    ASSERT_NE(r.exitState(), nullptr);
    EXPECT_EQ((*r.exitState())["selectedCar"], 0);
    EXPECT_FALSE(active(std::string(kGarage) + "/LeftArrow"));
    EXPECT_TRUE(active(std::string(kGarage) + "/RightArrow"));
    EXPECT_FALSE(active(std::string(kGarage) + "/BuyButton"));
    EXPECT_TRUE(active(std::string(kGarage) + "/CarDesignButtons"));
    EXPECT_TRUE(active(std::string(kGarage) + "/TopBar/UnlockAllButton"));
    for (int car = 0; car < 4; ++car) {
        EXPECT_EQ(active("Showroom/Cars/Car" + std::to_string(car)), car == 0) << car;
    }
    SettingsStore store(dir_ / "run" / "data");
    EXPECT_EQ(store.getInt("TotalEarning"), 500);
}

// Right arrow pressed four times, the second 0.5 s after the first (dropped), the others
// 1.2 s apart: the last car, with the right arrow gone. The arrow keys do the same.
TEST_F(GarageFlowTest, BrowsingDropsASecondPressWithinASecondAndEndsAtTheLastCar) {
    const std::string right = std::string(kGarage) + "/RightArrow";
    const std::vector<std::vector<std::string>> routes = {
        {click(1.5, right), click(2.0, right), click(2.7, right), click(3.9, right)},
        {R"({"t": 1.5, "key": "Right", "down": true})", R"({"t": 1.55, "key": "Right", "down": false})",
         R"({"t": 2.0, "key": "Right", "down": true})", R"({"t": 2.05, "key": "Right", "down": false})",
         R"({"t": 2.7, "key": "Right", "down": true})", R"({"t": 2.75, "key": "Right", "down": false})",
         R"({"t": 3.9, "key": "Right", "down": true})", R"({"t": 3.95, "key": "Right", "down": false})"},
    };
    for (const auto& lines : routes) {
        RunResult r = run({"--scene", "Garage", "--input", route(lines).string(), "--seconds", "5"});
        ASSERT_EQ(r.exit, 0) << r.err;
        EXPECT_EQ(r.problems(), std::vector<std::string>{});
        ASSERT_NE(r.exitState(), nullptr);
        EXPECT_EQ((*r.exitState())["selectedCar"], 3) << "browsing chose the car on show";
        for (int car = 0; car < 4; ++car) {
            EXPECT_EQ(active("Showroom/Cars/Car" + std::to_string(car)), car == 3) << car;
        }
        EXPECT_TRUE(active(std::string(kGarage) + "/LeftArrow"));
        EXPECT_FALSE(active(std::string(kGarage) + "/RightArrow"));
        EXPECT_TRUE(active(std::string(kGarage) + "/BuyButton"));
        EXPECT_FALSE(active(std::string(kGarage) + "/CarDesignButtons"));
    }
}

// Buying the second car: exactly its price spends every coin, in the garage's order of
// writes; one coin short stores nothing at all.
TEST_F(GarageFlowTest, APurchaseWithExactlyEnoughAndWithOneCoinShort) {
    const std::string garage = kGarage;
    struct Case {
        const char* coins;
        Writes writes;  // after the --store write
        bool bought;
    };
    const Case cases[] = {
        {"TotalEarning=500", {{"TotalEarning", 0}, {"1UnlockCar", 1}}, true},
        {"TotalEarning=499", {}, false},
        {"TotalEarning=-20", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coins);
        RunResult r = run({"--scene", "Garage", "--store", c.coins, "--input",
                           route({click(1.5, garage + "/RightArrow"),
                                  click(2.5, garage + "/BuyButton")})
                               .string(),
                           "--seconds", "3.5"},
                          c.coins);
        ASSERT_EQ(r.exit, 0) << r.err;
        EXPECT_EQ(r.problems(), std::vector<std::string>{});
        Writes writes = r.storeWrites();
        ASSERT_FALSE(writes.empty());
        writes.erase(writes.begin());  // the --store line
        EXPECT_EQ(writes, c.writes);
        EXPECT_EQ(active(garage + "/BuyButton"), !c.bought);
        EXPECT_EQ(active(garage + "/CarDesignButtons"), c.bought);
        ASSERT_NE(r.exitState(), nullptr);
        EXPECT_EQ((*r.exitState())["selectedCar"], 1);
    }
}

// The all-cars reward: every car shows its design buttons and no buy button, and the offer
// is gone.
TEST_F(GarageFlowTest, WithAllCarsEveryCarIsOwned) {
    const std::string right = std::string(kGarage) + "/RightArrow";
    RunResult r = run({"--scene", "Garage", "--store", "AllCars=1", "--input",
                       route({click(1.5, right), click(2.7, right)}).string(), "--seconds", "3"});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_TRUE(active("Showroom/Cars/Car2"));
    EXPECT_FALSE(active(std::string(kGarage) + "/BuyButton"));
    EXPECT_TRUE(active(std::string(kGarage) + "/CarDesignButtons"));
    EXPECT_FALSE(active(std::string(kGarage) + "/TopBar/UnlockAllButton"));
}

// Car 3's palette: its first four colours come free, the fifth is bought through its
// lock at its price.
TEST_F(GarageFlowTest, TheLocksOfCarThreesPaletteAndBuyingItsFifthColour) {
    const std::string right = std::string(kGarage) + "/RightArrow";
    const std::string slot4 = std::string(kPaintSlots) + "/04Color";
    RunResult r = run({"--scene", "Garage", "--store", "3UnlockCar=1", "--store",
                       "TotalEarning=1000", "--input",
                       route({click(1.5, right), click(2.7, right), click(3.9, right),
                              click(4.5, std::string(kGarage) + "/CarDesignButtons/00Paint"),
                              click(5.5, slot4 + "/Lock"), click(6.0, slot4)})
                           .string(),
                       "--seconds", "7"});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.problems(), std::vector<std::string>{});
    Writes writes = r.storeWrites();
    ASSERT_EQ(writes.size(), 4u) << ::testing::PrintToString(writes);
    EXPECT_EQ(Writes(writes.begin() + 2, writes.end()),
              (Writes{{"TotalEarning", 700}, {"4Color3", 1}}));
    for (int slot = 0; slot < 8; ++slot) {
        const std::string path = std::string(kPaintSlots) + "/0" + std::to_string(slot) + "Color";
        EXPECT_TRUE(active(path)) << path;
        EXPECT_EQ(active(path + "/Lock"), slot > 4) << path;
    }
    // The palette popped up to full size.
    const nlohmann::json* shown = findIn(tree_, std::string(kPaintSlots) + "/07Color");
    ASSERT_NE(shown, nullptr);
    EXPECT_NEAR((*shown)["scale"][0].get<double>(), 1.0, 1e-6);
}

// What was bought is on disk at the end of the purchase's frame: killed right after it,
// the next start has the car and the coins, and opens the garage on them.
TEST_F(GarageFlowTest, APurchaseSurvivesAKillRightAfterItsFrameAndARestart) {
    const fs::path data = dir_ / "kept" / "data";
    fs::create_directories(data);
    const std::string garage = kGarage;
    const fs::path buy = route({click(1.5, garage + "/RightArrow"), click(2.5, garage + "/BuyButton")});
    pid_t pid = fork();
    if (pid == 0) {
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl(VELMAR_PROGRAM, VELMAR_PROGRAM, "--headless", "--data-dir", data.c_str(),
                "--scene", "Garage", "--input", buy.c_str(), "--seconds", "100000", nullptr);
        ::_exit(127);
    }
    ASSERT_GT(pid, 0);
    // The store file is replaced whole at each commit: once it has the car, kill.
    bool committed = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!committed && std::chrono::steady_clock::now() < deadline) {
        committed = test::slurpFile(data / "settings.store").find("1UnlockCar=1\n") !=
                    std::string::npos;
        if (!committed) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(committed) << "the purchase never reached the store";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it was killed";

    RunResult r = run({"--scene", "Garage", "--input",
                       route({click(1.5, garage + "/RightArrow")}).string(), "--seconds", "2"},
                      "kept");
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.storeWrites(), Writes{}) << "no second grant of the starting coins";
    EXPECT_FALSE(active(garage + "/BuyButton"));
    EXPECT_TRUE(active(garage + "/CarDesignButtons"));
    SettingsStore store(data);
    EXPECT_EQ(store.getInt("TotalEarning"), 0);
    EXPECT_EQ(store.getInt("1UnlockCar"), 1);
}

// Leaving through Back or Drive with a car not bought on show: the last owned car shown is
// the one driven; Drive goes to the crash mode's level selection.
TEST_F(GarageFlowTest, LeavingOnACarNotBoughtDrivesTheLastOwnedCarShown) {
    const std::string garage = kGarage;
    struct Case {
        const char* what;
        std::vector<std::string> route;
        std::vector<std::string> scenes;
        int selectedCar, selectedMode;
    };
    const Case cases[] = {
        {"back from a car not bought",
         {click(1.5, garage + "/RightArrow"), click(2.7, garage + "/RightArrow"),
          click(3.5, garage + "/TopBar/BackButton")},
         {"Garage", "Menu"}, 1, 2},
        {"escape from a car not bought",
         {click(1.5, garage + "/RightArrow"), click(2.7, garage + "/RightArrow"),
          R"({"t": 3.5, "key": "Escape", "down": true})", R"({"t": 3.55, "key": "Escape", "down": false})"},
         {"Garage", "Menu"}, 1, 2},
        {"drive the bought car",
         {click(1.5, garage + "/RightArrow"), click(2.5, garage + "/CarDesignButtons/DriveButton")},
         {"Garage", "LevelSelection"}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunResult r = run({"--scene", "Garage", "--store", "1UnlockCar=1", "--input",
                           route(c.route).string(), "--seconds", "4.5"},
                          c.what);
        ASSERT_EQ(r.exit, 0) << r.err;
        EXPECT_EQ(r.problems(), std::vector<std::string>{});
        EXPECT_EQ(r.sceneNames(), c.scenes);
        ASSERT_NE(r.exitState(), nullptr);
        EXPECT_EQ((*r.exitState())["selectedCar"], c.selectedCar);
        EXPECT_EQ((*r.exitState())["selectedMode"], c.selectedMode);
    }
}

// The car selection from the level selection: camera changes 1.5 s apart are dropped, 2.1 s
// apart accepted; Drive on an owned car stores it and returns to the level selection.
TEST_F(GarageFlowTest, TheCarSelectionSwitchesCamerasAtMostEveryTwoSecondsAndPlaysTheCar) {
    const std::string right = "SelectionCanvas/RightButton";
    RunResult r = run({"--scene", "LevelSelection", "--set", "selectedMode=0", "--store",
                       "AllCars=1", "--input",
                       route({click(0.5, "LevelCanvas/Footer/CarButton"), click(3.0, right),
                              click(4.5, right), click(5.1, right),
                              click(6.0, "SelectionCanvas/PlayButton")})
                           .string(),
                       "--seconds", "6.1"});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.problems(), std::vector<std::string>{});
    EXPECT_EQ(r.sceneNames(),
              (std::vector<std::string>{"LevelSelection", "CarSelection"}));
    ASSERT_NE(r.exitState(), nullptr);
    EXPECT_EQ((*r.exitState())["selectedCar"], 2) << "stored before the 0.15 s wait";
    for (int cam = 0; cam < 4; ++cam) {
        EXPECT_EQ(active("VCams/Cam" + std::to_string(cam)), cam == 2) << cam;
    }
    // The camera brain glides the main camera to the live shot: a second into the
    // 1.2 s blend it is on its way from car 1's shot to car 2's.
    const nlohmann::json* camera = findIn(tree_, "Main Camera");
    const nlohmann::json* from = findIn(tree_, "VCams/Cam1");
    const nlohmann::json* to = findIn(tree_, "VCams/Cam2");
    ASSERT_TRUE(camera && from && to);
    const double x = (*camera)["position"][0], x1 = (*from)["position"][0],
                 x2 = (*to)["position"][0];
    EXPECT_LT(std::min(x1, x2) + 0.05, x) << x1 << " .. " << x << " .. " << x2;
    EXPECT_LT(x, std::max(x1, x2) - 0.05) << x1 << " .. " << x << " .. " << x2;

    RunResult played = run({"--scene", "CarSelection", "--store", "1UnlockCar=1", "--input",
                            route({click(2.5, right), click(3.0, "SelectionCanvas/PlayButton")}).string(),
                            "--seconds", "4"});
    ASSERT_EQ(played.exit, 0) << played.err;
    EXPECT_EQ(played.sceneNames(), (std::vector<std::string>{"CarSelection", "LevelSelection"}));
    EXPECT_EQ((*played.exitState())["selectedCar"], 1);
}

// One finger dragged right spins the camera around the turntable far faster than the idle
// turn, the same way round; two fingers dragging the same way leave it to the idle turn.
TEST_F(GarageFlowTest, OneFingerDraggingSpinsTheOrbitTwoFingersLeaveTheIdleTurn) {
    auto bearingAfter = [&](const std::vector<std::string>& lines) {
        RunResult r = run({"--scene", "Garage", "--input", route(lines).string(), "--seconds", "2.5"});
        EXPECT_EQ(r.exit, 0) << r.err;
        const nlohmann::json* camera = findIn(tree_, "Main Camera");
        if (!camera) return 0.0;
        double x = (*camera)["position"][0], z = (*camera)["position"][2];
        return std::atan2(-z, x) * 180 / M_PI;
    };
    std::vector<std::string> drag = {R"({"t": 1.0, "touch": "began", "x": 640, "y": 300})"};
    for (int i = 1; i <= 10; ++i) {
        drag.push_back("{\"t\": " + std::to_string(1.0 + i / 60.0) +
                       ", \"touch\": \"moved\", \"dx\": 30, \"dy\": 0}");
    }
    drag.push_back(R"({"t": 1.3, "touch": "ended"})");
    std::vector<std::string> twoFingers = {
        R"({"t": 1.0, "touch": "began", "x": 640, "y": 300})",
        R"({"t": 1.0, "touch": "began", "x": 700, "y": 300, "finger": 1})"};
    for (int i = 1; i <= 10; ++i) {
        const std::string t = std::to_string(1.0 + i / 60.0);
        twoFingers.push_back("{\"t\": " + t + ", \"touch\": \"moved\", \"dx\": 30, \"dy\": 0}");
        twoFingers.push_back("{\"t\": " + t +
                             ", \"touch\": \"moved\", \"dx\": 30, \"dy\": 0, \"finger\": 1}");
    }
    twoFingers.push_back(R"({"t": 1.3, "touch": "ended", "finger": 1})");
    twoFingers.push_back(R"({"t": 1.3, "touch": "ended"})");
    const double idle = bearingAfter({"# nobody touches the screen"});
    const double dragged = bearingAfter(drag);
    EXPECT_NEAR(bearingAfter(twoFingers), idle, 1e-3) << "two fingers: as if untouched";
    const double start = std::atan2(-7.2, 5.4) * 180 / M_PI;  // where the scene puts it
    const double idleTurn = idle - start, dragTurn = dragged - start;
    EXPECT_GT(idleTurn, 2.0);
    EXPECT_LT(idleTurn, 20.0);
    EXPECT_GT(dragTurn, idleTurn + 40.0) << "dragged " << dragTurn << " vs idle " << idleTurn;
    EXPECT_LT(dragTurn, 180.0);
}

// Every "material" named anywhere in a scene or prefab file, with the file.
void collectMaterials(const nlohmann::json& j, std::vector<std::string>& out) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "material" && it->is_string()) out.push_back(*it);
            collectMaterials(*it, out);
        }
    } else if (j.is_array()) {
        for (const auto& v : j) collectMaterials(v, out);
    }
}

nlohmann::json readContent(const fs::path& file) {
    return nlohmann::json::parse(readTextFile(file).value_or("null"));
}

// Paint tints the garage's materials of a car for the rest of the run: the crash scene's
// car of the same number must be drawn with them, and nothing else in the game may be,
// or painting a car would paint the scenery too.
TEST(GarageContent, EachCarIsPaintedThroughMaterialsThatCarAloneUses) {
    const fs::path content = VELMAR_CONTENT_DIR;
    std::vector<std::string> body, other;
    const nlohmann::json garage = readContent(content / "scenes" / "Garage.json");
    for (const auto& o : garage["objects"]) {
        for (const auto& c : o.value("components", nlohmann::json::array())) {
            if (c["type"] != "GarageManager") continue;
            body = c["fields"]["carBodyMats"].get<std::vector<std::string>>();
            other = c["fields"]["carBodyMatsOther"].get<std::vector<std::string>>();
        }
    }
    std::vector<std::string> carPrefabs;
    const nlohmann::json crash = readContent(content / "scenes" / "Gameplay.json");
    for (const auto& o : crash["objects"]) {
        if (o.value("name", "") != "Cars") continue;
        for (const auto& car : o["children"]) carPrefabs.push_back(car["prefab"]);
    }
    ASSERT_EQ(carPrefabs.size(), 4u);
    ASSERT_EQ(body.size(), carPrefabs.size());
    ASSERT_EQ(other.size(), carPrefabs.size());
    std::vector<std::string> paints(body);
    paints.insert(paints.end(), other.begin(), other.end());

    for (const auto& entry : fs::recursive_directory_iterator(content)) {
        if (entry.path().extension() != ".json") continue;
        const std::string rel = fs::relative(entry.path(), content).generic_string();
        std::vector<std::string> used;
        const nlohmann::json file = readContent(entry.path());
        collectMaterials(file, used);
        for (std::size_t car = 0; car < carPrefabs.size(); ++car) {
            // A prefab built on a car's own (free mode's cars) is that car, painted alike.
            const bool derived = file.contains("root") && file["root"].is_object() &&
                                 file["root"].value("prefab", "") == carPrefabs[car];
            if (rel != "prefabs/" + carPrefabs[car] + ".json" && !derived) continue;
            if (!derived) {
                EXPECT_NE(std::find(used.begin(), used.end(), body[car]), used.end()) << rel;
                EXPECT_NE(std::find(used.begin(), used.end(), other[car]), used.end()) << rel;
            }
            used.erase(std::remove(used.begin(), used.end(), body[car]), used.end());
            used.erase(std::remove(used.begin(), used.end(), other[car]), used.end());
        }
        for (const std::string& paint : paints) {
            EXPECT_EQ(std::find(used.begin(), used.end(), paint), used.end())
                << rel << " draws with " << paint << ", a car's paint";
        }
    }
}

}  // namespace
}  // namespace velmar
