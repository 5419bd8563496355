// The level selection: which buttons open for the mode and the stored unlocks, the
// all-levels reward, the easing reset, the chosen level and the reward shop's event.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/app/log.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/text.h"
#include "screens/fake_shop.h"
#include "screens/level_selection.h"
#include "screens/screens_world.h"
#include "state/global_values.h"

namespace VelmarGame {
namespace {

using namespace screentest;
using velmar::GameObject;
using Stored = std::map<std::string, int>;

// Opens a level selection with ten buttons over a chosen store and mode, and checks which locks
// come off, what is written back and which level a press selects. openScreen fills the store
// before it builds the scene, since set-up decides the locks from the stored values. The tests
// read the outcome through LevelScreen::open and compare it with upTo. The shop tests raise the
// event of a FakeShop and watch the same locks change while the manager's object is switched off
// and on.
constexpr int kButtons = 10;

struct LevelScreen {
    LevelSelection* manager = nullptr;
    GameObject* buttons = nullptr;
    GameObject* offer = nullptr;
    GameObject* carButton = nullptr;
    velmar::Text* coins = nullptr;
    velmar::Text* choice = nullptr;

    // Indices of the buttons whose highlight is shown.
    std::vector<int> highlighted() const {
        std::vector<int> out;
        for (std::size_t i = 0; i < buttons->childCount(); ++i) {
            if (buttons->child(i)->findChild("Selected")->activeSelf())
                out.push_back(static_cast<int>(i));
        }
        return out;
    }

    // Indices of the buttons whose lock is off.
    std::vector<int> open() const {
        // Indices are gathered in child order, so the list is ascending and compares directly with
        // upTo. It reads each lock's own active flag, and every button must have a child called
        // "Lock".
        std::vector<int> out;
        for (std::size_t i = 0; i < buttons->childCount(); ++i) {
            if (!buttons->child(i)->findChild("Lock")->activeSelf())
                out.push_back(static_cast<int>(i));
        }
        return out;
    }
};

// Buttons named as a designer leaves them, each with its lock shown or not at random, so
// that set-up has to rename and lock them all.
LevelScreen openScreen(ScreensWorld& s, const Stored& stored = {}) {
    for (const auto& [key, value] : stored) s.store->setInt(key, value);
    auto scope = s.build();
    LevelScreen screen;
    screen.buttons = s.object("Levels");
    for (int i = 0; i < kButtons; ++i) {
        GameObject* button = s.object("Level Button (" + std::to_string(i) + ")", screen.buttons);
        button->addComponent<velmar::Button>();
        s.object("Selected", button, i % 2 == 0);
        s.object("Lock", button, i % 3 == 0);
    }
    screen.choice = s.object("Choice")->addComponent<velmar::Text>();
    screen.offer = s.object("UnlockAllOffer", nullptr, false);
    screen.carButton =
        s.object("ChangeCar", nullptr, GlobalValues::selectedMode != GameModes::Crash);
    screen.coins = s.object("Coins")->addComponent<velmar::Text>();
    screen.manager = s.object("LevelSelection")->addComponent<LevelSelection>();
    screen.manager->lvls = screen.buttons;
    screen.manager->unlockVehiclesBtnObj = screen.offer;
    screen.manager->changeCarBtnObj = screen.carButton;
    screen.manager->totalCoinText = screen.coins;
    screen.manager->loading = s.object("Loading", nullptr, false);
    screen.manager->choiceText = screen.choice;
    return screen;
}

// The bound is included: upTo(0) is {0} and upTo(9) names all ten buttons.
std::vector<int> upTo(int last) {
    std::vector<int> out;
    for (int i = 0; i <= last; ++i) out.push_back(i);
    return out;
}

TEST(LevelSelectionSetUp, OpensTheLevelsTheModeHasUnlocked) {
    struct Case {
        const char* what;
        int mode;
        Stored stored;
        std::vector<int> open;
        Stored after;  // keys checked after set-up
    };
    const Case cases[] = {
        {"empty store, crash", GameModes::Crash, {}, {0}, {}},
        {"crash unlock 4", GameModes::Crash, {{"TotalLvlUnlock", 4}}, upTo(4), {}},
        {"crash ignores the stunt key", GameModes::Crash, {{"TotalLvlUnlock1", 6}}, {0}, {}},
        {"crash, a negative mode counts", -1, {{"TotalLvlUnlock", 2}}, upTo(2), {}},
        {"stunt, nothing finished", GameModes::Stunt, {{"TotalLvlUnlock", 7}}, {0}, {}},
        {"stunt unlock 3", GameModes::Stunt, {{"TotalLvlUnlock1", 3}}, upTo(3), {}},
        {"crash unlock past the last button",
         GameModes::Crash,
         {{"TotalLvlUnlock", 15}},
         upTo(9),
         {}},
        {"stunt unlock past the last button",
         GameModes::Stunt,
         {{"TotalLvlUnlock1", 1000000}},
         upTo(9),
         {}},
        {"negative unlock opens nothing", GameModes::Crash, {{"TotalLvlUnlock", -3}}, {}, {}},
        {"free mode keeps every level locked", GameModes::Free, {{"TotalLvlUnlock", 5}}, {}, {}},
        {"all levels, crash, first time",
         GameModes::Crash,
         {{"AllLvls", 1}},
         upTo(9),
         {{"TotalLvlUnlock", 9}, {"TotalLvlUnlock0", 5}}},
        {"all levels, crash, key present",
         GameModes::Crash,
         {{"AllLvls", 1}, {"TotalLvlUnlock0", 5}},
         upTo(9),
         {{"TotalLvlUnlock", 9}, {"TotalLvlUnlock0", 9}}},
        {"all levels, stunt, nothing finished",
         GameModes::Stunt,
         {{"AllLvls", 1}},
         upTo(5),
         {{"TotalLvlUnlock1", 5}, {"TotalLvlUnlock", 0}}},
        {"all levels, stunt, a level finished",
         GameModes::Stunt,
         {{"AllLvls", 1}, {"TotalLvlUnlock1", 2}},
         upTo(9),
         {{"TotalLvlUnlock1", 9}}},
        {"a flag other than 1 is no grant",
         GameModes::Crash,
         {{"AllLvls", 2}},
         {0},
         {{"TotalLvlUnlock", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreensWorld s;
        GlobalValues::selectedMode = c.mode;
        LevelScreen screen = openScreen(s, c.stored);
        EXPECT_EQ(screen.open(), c.open);
        for (std::size_t i = 0; i < screen.buttons->childCount(); ++i) {
            EXPECT_EQ(screen.buttons->child(i)->name(), std::to_string(i));
        }
        const bool granted = c.stored.count("AllLvls") && c.stored.at("AllLvls") == 1;
        EXPECT_EQ(screen.offer->activeSelf(), !granted) << "the offer goes once it was granted";
        EXPECT_EQ(screen.carButton->activeSelf(), isCrashMode(c.mode))
            << "a car chosen there drives crash levels only";
        for (const auto& [key, value] : c.after) EXPECT_EQ(s.store->getInt(key), value) << key;
    }
}

TEST(LevelSelectionSetUp, StuntAllLevelsOpensSixThenEveryLevelAtTheNextOpening) {
    ScreensWorld s;
    GlobalValues::selectedMode = GameModes::Stunt;
    s.store->setInt("AllLvls", 1);
    // The first opening finds no stunt key and stores 5, and that stored key is what makes the
    // second opening store 9.
    EXPECT_EQ(openScreen(s).open(), upTo(5));
    // The first screen is removed while the world and its store stay, so the second opening starts
    // from what the first one wrote.
    s.world.unloadScene();
    EXPECT_EQ(openScreen(s).open(), upTo(9));
    EXPECT_EQ(s.store->getInt("TotalLvlUnlock1"), 9);
}

TEST(LevelSelectionSetUp, EndsTheEasingAndShowsTheStoredCoins) {
    for (int coins : {0, 1250}) {
        ScreensWorld s;
        GlobalValues::selectedMode = GameModes::Crash;
        // Both easing values are set away from their reset state first, otherwise the checks below
        // would pass without any reset.
        GlobalValues::hitCount = 2;
        GlobalValues::isMakeHurdleEasy = true;
        // For zero coins the key is left out, so this run also covers an absent total shown as
        // "0".
        if (coins) s.store->setInt("TotalEarning", coins);
        LevelScreen screen = openScreen(s);
        EXPECT_EQ(GlobalValues::hitCount, 0);
        EXPECT_FALSE(GlobalValues::isMakeHurdleEasy);
        EXPECT_EQ(screen.coins->text(), std::to_string(coins));
        EXPECT_EQ(LevelSelection::Instance.get(), screen.manager);
    }
}

TEST(LevelSelectionChoice, ThePressedButtonsNameBecomesTheSelectedLevelLockedOrNot) {
    ScreensWorld s;
    GlobalValues::selectedMode = GameModes::Crash;
    LevelScreen screen = openScreen(s);
    s.frames(1);
    // The order matters a little: choosing 0 after 3 shows that zero is taken as a real level and
    // not as a failed reading.
    for (int level : {3, 0, 9}) {
        velmar::eventSystem().click(screen.buttons->child(static_cast<std::size_t>(level)));
        // The click only makes the button the current selection. The test calls SelectLevel
        // itself, since openScreen attaches no handler to the buttons.
        screen.manager->SelectLevel();
        EXPECT_EQ(GlobalValues::selectedLevel, level);
    }
    EXPECT_TRUE(screen.buttons->child(9)->findChild("Lock")->activeSelf()) << "level 9 is locked";
}

// The screen opens on the furthest level the player may play, shown on its button and
// in the caption; a mode without levels here leaves the choice alone.
TEST(LevelSelectionChoice, OpensOnTheHighestOpenLevelHighlighted) {
    struct Case {
        const char* what;
        int mode;
        Stored stored;
        int level;  // chosen and highlighted; -1: none
    };
    const Case cases[] = {
        {"crash, new game", GameModes::Crash, {}, 0},
        {"crash, four levels won", GameModes::Crash, {{"TotalLvlUnlock", 4}}, 4},
        {"crash, all levels granted", GameModes::Crash, {{"AllLvls", 1}}, 9},
        {"crash, more won than there are buttons", GameModes::Crash, {{"TotalLvlUnlock", 40}}, 9},
        {"stunt", GameModes::Stunt, {{"TotalLvlUnlock", 7}, {"TotalLvlUnlock1", 2}}, 2},
        {"free mode", GameModes::Free, {{"TotalLvlUnlock", 4}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreensWorld s;
        GlobalValues::selectedMode = c.mode;
        LevelScreen screen = openScreen(s, c.stored);
        s.frames(1);
        if (c.level < 0) {
            EXPECT_EQ(GlobalValues::selectedLevel, 1) << "the default stays";
            EXPECT_EQ(screen.highlighted(), std::vector<int>{});
            continue;
        }
        EXPECT_EQ(GlobalValues::selectedLevel, c.level);
        EXPECT_EQ(screen.highlighted(), std::vector<int>{c.level});
        EXPECT_EQ(screen.choice->text(), "Level " + std::to_string(c.level + 1) + " selected");
    }
}

TEST(LevelSelectionPlay, ALockedChoiceIsNotStartedAndTheHighestOpenLevelIsChosenAgain) {
    ScreensWorld s;
    GlobalValues::selectedMode = GameModes::Crash;
    LevelScreen screen = openScreen(s, {{"TotalLvlUnlock", 2}});
    s.frames(1);
    velmar::eventSystem().click(screen.buttons->child(6));  // past the lock, as a script can
    screen.manager->SelectLevel();
    ASSERT_EQ(GlobalValues::selectedLevel, 6);
    EXPECT_EQ(screen.highlighted(), std::vector<int>{6});

    velmar::log::Capture log;
    screen.manager->SwitchScene();
    EXPECT_TRUE(log.contains("level 6 is locked")) << log.text();
    EXPECT_FALSE(screen.manager->loading->activeSelf()) << "no loading screen, no switch";
    EXPECT_EQ(GlobalValues::selectedLevel, 2);
    EXPECT_EQ(screen.highlighted(), std::vector<int>{2});
    EXPECT_EQ(screen.choice->text(), "Level 3 selected");

    screen.manager->SwitchScene();
    EXPECT_TRUE(screen.manager->loading->activeSelf()) << "an open level plays";
}

TEST(LevelSelectionChoice, ASelectionThatNamesNoLevelKeepsTheChoice) {
    ScreensWorld s;
    GlobalValues::selectedMode = GameModes::Crash;
    LevelScreen screen = openScreen(s);
    GameObject* play = s.object("Play");
    play->addComponent<velmar::Button>();
    s.frames(1);
    // No name in the list stands for level 4, so a changed value would show that a name was
    // wrongly accepted.
    GlobalValues::selectedLevel = 4;
    // The names cover plain text, trailing and leading characters around a digit, and a number too
    // large for a 32-bit int. A lenient parser would read 3 from "3a" or " 3".
    for (const char* name : {"Play", "3a", "", " 3", "99999999999"}) {
        SCOPED_TRACE(name);
        play->setName(name);
        velmar::eventSystem().click(play);
        // A new capture in each round, opened after the click, limits the count to the single
        // warning that SelectLevel must give.
        velmar::log::Capture log;
        screen.manager->SelectLevel();
        EXPECT_EQ(GlobalValues::selectedLevel, 4);
        EXPECT_EQ(log.count("warn"), 1) << log.text();
    }
    velmar::eventSystem().pointerDown(nullptr);  // a press on empty space: no selection
    velmar::log::Capture log;
    screen.manager->SelectLevel();
    EXPECT_EQ(GlobalValues::selectedLevel, 4);
    EXPECT_EQ(log.count("warn"), 1) << log.text();
}

TEST(LevelSelectionShop, TheAllLevelsGrantOpensLevelsWhileTheScreenIsActive) {
    ScreensWorld s;
    GlobalValues::selectedMode = GameModes::Crash;
    // The shop exists before the screen, so there is a current shop link to subscribe to when the
    // manager becomes active.
    FakeShop* shop = s.object("Shop")->addComponent<FakeShop>();
    LevelScreen screen = openScreen(s);
    s.frames(1);
    ASSERT_EQ(screen.open(), upTo(0));

    GameObject& holder = screen.manager->gameObject();
    // Deactivation must drop the subscription. The handler check below proves this directly, as
    // unchanged locks alone could have other causes.
    holder.setActive(false);
    shop->onLvlsUnlock.raise();
    EXPECT_EQ(screen.open(), upTo(0)) << "not listening while inactive";
    EXPECT_FALSE(shop->onLvlsUnlock.hasHandlers());

    holder.setActive(true);
    // No frame runs between the event and the checks, so the handler must store the unlock and
    // open the buttons at once.
    shop->onLvlsUnlock.raise();
    EXPECT_EQ(screen.open(), upTo(9));
    EXPECT_EQ(s.store->getInt("TotalLvlUnlock"), 9);
    EXPECT_TRUE(screen.offer->activeSelf()) << "the offer stays until the next opening";
}

TEST(LevelSelectionShop, WithoutAShopTheScreenWorksTheSame) {
    ScreensWorld s;
    GlobalValues::selectedMode = GameModes::Crash;
    s.store->setInt("TotalLvlUnlock", 2);
    LevelScreen screen = openScreen(s);
    s.frames(1);
    // Switching off and on goes through unsubscribing and subscribing again with no shop created;
    // the buttons opened by the stored 2 must stay open.
    screen.manager->gameObject().setActive(false);
    screen.manager->gameObject().setActive(true);
    EXPECT_EQ(screen.open(), upTo(2));
}

}  // namespace
}  // namespace VelmarGame
