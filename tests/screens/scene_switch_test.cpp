// Leaving a screen behind its loading overlay: 0.2 s of real time (also while the game
// is paused), then a background load; the result screen's return to the stunt scene;
// a second press starting a second load.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/app/log.h"
#include "screens/gameover.h"
#include "screens/level_selection.h"
#include "screens/menu_manager.h"
#include "screens/screens_world.h"
#include "state/global_values.h"

namespace VelmarGame {
namespace {

using namespace screentest;
using velmar::GameObject;

// One manager of each kind that switches with the overlay, built the way a scene holds
// it; `press` is the button's call.
struct Screen {
    GameObject* loading = nullptr;
    std::function<void()> press;
};

Screen menu(ScreensWorld& s, const std::string& target) {
    auto scope = s.build();
    Screen screen{s.object("Loading", nullptr, false), {}};
    auto* m = s.object("Menu")->addComponent<MenuManager>();
    m->loading = screen.loading;
    screen.press = [m, target] { m->SwitchScene(target); };
    return screen;
}

LevelSelection* levelScreen(ScreensWorld& s, GameObject* loading) {
    GameObject* buttons = s.object("Levels");
    for (int i = 0; i < 10; ++i) s.object("L", buttons);
    auto* l = s.object("LevelSelection")->addComponent<LevelSelection>();
    l->loading = loading;
    l->lvls = buttons;
    return l;
}

Screen levels(ScreensWorld& s, const std::string& target) {
    auto scope = s.build();
    Screen screen{s.object("Loading", nullptr, false), {}};
    LevelSelection* l = levelScreen(s, screen.loading);
    if (target.empty()) {
        screen.press = [l] { l->SwitchScene(); };
    } else {
        screen.press = [l, target] { l->SwitchScene(target); };
    }
    return screen;
}

Screen result(ScreensWorld& s, const std::string& target) {
    auto scope = s.build();
    Screen screen{s.object("Loading", nullptr, false), {}};
    auto* g = s.object("Gameover")->addComponent<Gameover>();
    g->loading = screen.loading;
    screen.press = [g, target] { g->SwitchScene(target); };
    return screen;
}

TEST(ScreenSwitch, OverlayAtOnceThenTheSceneAfterPointTwoSecondsOfRealTimeEvenWhenPaused) {
    struct Case {
        const char* what;
        Screen (*make)(ScreensWorld&, const std::string&);
        std::string argument;  // "" for LevelSelection.SwitchScene()
        int mode;
        std::string sceneName;
        const char* expected;  // nullptr: nothing loads
    };
    const Case cases[] = {
        {"menu", menu, "LevelSelection", GameModes::Free, "", "LevelSelection"},
        {"level selection by name", levels, "Menu", GameModes::Crash, "", "Menu"},
        {"play in crash mode", levels, "", GameModes::Crash, "", "Gameplay"},
        {"play in stunt mode", levels, "", GameModes::Stunt, "", "StuntGamePlay"},
        {"play in free mode", levels, "", GameModes::Free, "", nullptr},
        {"result after a crash level", result, "Menu", GameModes::Crash, "Gameplay", "Menu"},
        {"result, no scene played", result, "Gameplay", GameModes::Crash, "", "Gameplay"},
        {"result after a stunt level", result, "Menu", GameModes::Stunt, "StuntGamePlay",
         "StuntGamePlay"},
        {"result after a stunt level, any name", result, "Gameover", GameModes::Stunt,
         "StuntGamePlay", "StuntGamePlay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreensWorld s;
        GlobalValues::selectedMode = c.mode;
        GlobalValues::sceneName = c.sceneName;
        Screen screen = c.make(s, c.argument);
        s.frames(2);
        s.world.time().setScale(0);  // the objective panel's pause
        const double pressedAt = s.now();
        screen.press();
        EXPECT_TRUE(screen.loading->activeSelf()) << "the overlay shows at the press";
        s.untilReal(pressedAt + 0.2 - 2 * kFrame);
        EXPECT_EQ(s.scene(), "");
        s.untilReal(pressedAt + 0.2 + 2 * kFrame);
        if (c.expected) {
            EXPECT_EQ(s.scene(), c.expected);
            EXPECT_NE(s.world.find(std::string(c.expected) + "Screen"), nullptr);
        } else {
            s.untilReal(pressedAt + 2);
            EXPECT_TRUE(s.loaded.empty()) << s.loaded.front();
            EXPECT_TRUE(screen.loading->activeSelf()) << "the overlay stays up";
        }
    }
}

TEST(ScreenSwitch, TwoPressesWithinTheWaitStartTwoLoadsOfTheSameScene) {
    ScreensWorld s;
    // Both loads are held back on the worker until both presses' waits are over, as a
    // slow device would; the menu then runs on until the first load lands.
    std::atomic<bool> open{false};
    s.scenes->setWaitForBackgroundLoads(false);
    s.scenes->setBackgroundGate([&open](const std::string&) {
        while (!open) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    Screen screen = menu(s, "LevelSelection");
    s.frames(1);
    const double firstAt = s.now();
    screen.press();
    s.frames(3);
    screen.press();
    s.untilReal(firstAt + 0.2 + 5 * kFrame);
    EXPECT_TRUE(s.scenes->loading());
    EXPECT_NE(s.world.find("Menu"), nullptr) << "the old scene runs on while the load parses";
    open = true;
    for (int i = 0; i < 5000 && s.loaded.size() < 2; ++i) {
        s.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(s.loaded, (std::vector<std::string>{"LevelSelection", "LevelSelection"}));
}

TEST(ScreenSwitch, ASceneNameOutsideTheBuildIsReportedAndTheScreenPlaysOn) {
    for (auto make : {menu, levels, result}) {
        ScreensWorld s;
        Screen screen = make(s, "Garage");
        s.frames(1);
        velmar::log::Capture log;
        screen.press();
        EXPECT_TRUE(screen.loading->activeSelf());  // shown while the switch waits
        s.frames(20);
        EXPECT_TRUE(log.contains("Garage")) << log.text();
        EXPECT_TRUE(s.loaded.empty());
        // The overlay goes again, or it would swallow every press on the screen.
        EXPECT_FALSE(screen.loading->activeSelf());
    }
}

}  // namespace
}  // namespace VelmarGame
