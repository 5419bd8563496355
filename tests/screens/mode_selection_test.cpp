// The mode-selection panel: its coin counter, the mode buttons, the select button and
// the loads at once.
#include <gtest/gtest.h>

#include "platform/ui/text.h"
#include "screens/mode_seelction.h"
#include "screens/screens_world.h"
#include "state/global_values.h"

namespace VelmarGame {
namespace {

using namespace screentest;
using velmar::GameObject;

// Drives the panel by calling the methods its buttons would call, then checks the shared
// GlobalValues and the scene that loads. Each test makes its ScreensWorld first, because the
// constructor resets GlobalValues and installs the store that the panel reads. openPanel then
// wires the panel, and one frame lets its start step run before a mode is picked. A load asked for
// by the panel shows in the scene manager after the next frame.
struct Panel {
    ModeSeelction* panel = nullptr;
    GameObject* select = nullptr;
    velmar::Text* coins = nullptr;
};

// The build scope lasts until the return, so the panel comes alive only after btnSelect and
// txtCoin are set. Without it, the panel could start with both still unset.
Panel openPanel(ScreensWorld& s) {
    auto scope = s.build();
    Panel p;
    p.select = s.object("Select");  // left on in the scene: start hides it
    p.coins = s.object("Coins")->addComponent<velmar::Text>();
    p.panel = s.object("ModeSelection")->addComponent<ModeSeelction>();
    p.panel->btnSelect = p.select;
    p.panel->txtCoin = p.coins;
    return p;
}

TEST(ModeSelection, ShowsTheCoinsReadWhenThePanelWasCreatedAndNoSelectButton) {
    ScreensWorld s;
    // Must be stored before openPanel: the panel reads its coins once, at creation, so the 1750
    // written afterwards never reaches the label.
    s.store->setInt("TotalEarning", 750);
    Panel p = openPanel(s);
    s.store->setInt("TotalEarning", 1750);  // a coin pack granted while the panel is open
    s.frames(1);
    EXPECT_EQ(p.panel->Currency, 750);
    EXPECT_EQ(p.coins->text(), "750");
    EXPECT_FALSE(p.select->activeSelf());
    s.frames(5);
    EXPECT_EQ(p.coins->text(), "750");
}

TEST(ModeSelection, CrashThenStuntThenSelectOpensTheLevelSelectionInStuntMode) {
    ScreensWorld s;
    // Set after the world is made, since its constructor would wipe them. The values 4 and 2 are
    // checked again once the level selection has loaded.
    GlobalValues::selectedLevel = 4;
    GlobalValues::selectedCar = 2;
    Panel p = openPanel(s);
    s.frames(1);
    p.panel->CrashLevelActive("Gameplay");
    EXPECT_EQ(GlobalValues::selectedMode, GameModes::Crash);
    EXPECT_EQ(GlobalValues::sceneName, "Gameplay");
    EXPECT_TRUE(p.select->activeSelf());
    p.panel->StuntLevelActive("StuntGamePlay");
    EXPECT_EQ(GlobalValues::selectedMode, GameModes::Stunt);
    EXPECT_EQ(GlobalValues::sceneName, "StuntGamePlay");
    EXPECT_TRUE(p.select->activeSelf());

    p.panel->SceneLoad();
    s.frames(1);
    EXPECT_EQ(s.scene(), "LevelSelection") << "loaded at once";
    EXPECT_EQ(GlobalValues::selectedLevel, 4) << "picking a mode keeps the level and the car";
    EXPECT_EQ(GlobalValues::selectedCar, 2);
}

TEST(ModeSelection, FreeModeLoadsItsSceneAtOnceWithoutTheSelectButton) {
    ScreensWorld s;
    Panel p = openPanel(s);
    // Without this frame the select button would still be on from the scene, and the check that
    // free mode leaves it hidden would fail.
    s.frames(1);
    p.panel->freeModeActive("FreeMode");
    EXPECT_EQ(GlobalValues::selectedMode, GameModes::Free);
    EXPECT_EQ(GlobalValues::sceneName, "FreeMode");
    EXPECT_FALSE(p.select->activeSelf());
    s.frames(1);
    EXPECT_EQ(s.scene(), "FreeMode");
}

TEST(ModeSelection, SelectLoadsTheLevelSelectionInCrashAndStuntAndTheStoredSceneInFreeMode) {
    struct Case {
        int mode;
        const char* sceneName;
        const char* expected;
    };
    // Stunt and free mode both store "Gameover", yet only free mode loads it. In crash and stunt
    // mode the stored name has no say in what SceneLoad opens.
    for (const Case& c : {Case{GameModes::Crash, "Gameplay", "LevelSelection"},
                          Case{GameModes::Stunt, "Gameover", "LevelSelection"},
                          Case{GameModes::Free, "Gameover", "Gameover"}}) {
        SCOPED_TRACE(c.mode);
        ScreensWorld s;
        Panel p = openPanel(s);
        s.frames(1);
        // Written directly instead of through the mode buttons, so the free row tests SceneLoad
        // alone, without the load that freeModeActive starts by itself.
        GlobalValues::selectedMode = c.mode;
        GlobalValues::sceneName = c.sceneName;
        p.panel->SceneLoad();
        s.frames(1);
        // Compares the whole list of loads, so a second load fails the test even if the last scene
        // is the right one.
        EXPECT_EQ(s.loaded, std::vector<std::string>{c.expected});
    }
}

TEST(ModeSelection, SceneLoadByNameAndWeather) {
    ScreensWorld s;
    Panel p = openPanel(s);
    s.frames(1);
    for (int weather : {0, 3, 1}) {
        p.panel->WeatherSelect(weather);
        EXPECT_EQ(GlobalValues::weather, weather);
    }
    p.panel->SceneLoad(std::string("Menu"));
    s.frames(1);
    EXPECT_EQ(s.scene(), "Menu");
}

}  // namespace
}  // namespace VelmarGame
