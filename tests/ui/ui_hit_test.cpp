#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui_frame.h"
#include "platform/ui/ui_system.h"
#include "ui/ui_widget_fixture.h"

namespace velmar {
namespace {

constexpr Vec2 kScreen{1280, 720};
constexpr Vec2 kCentre{640, 360};

std::string hitName(World& world, Vec2 point, Vec2 screen = kScreen) {
    GameObject* hit = hitTest(world, point, screen);
    return hit ? hit->name() : "<none>";
}

TEST(UiHitTest, PicksTheTopmostRaycastTargetOfEnabledCanvases) {
    World world;
    Canvas* game = test::makeCanvas(world, "Game", 5);
    test::makeImage(world, "Wheel", &game->gameObject(), {.size = {300, 300}});
    Canvas* hud = test::makeCanvas(world, "Hud", 0);
    test::makeImage(world, "Back", &hud->gameObject(), {.size = {400, 400}});
    test::makeImage(world, "Front", &hud->gameObject(), {.size = {200, 200}});

    // The higher canvas order wins although it comes first in the hierarchy.
    EXPECT_EQ(hitName(world, kCentre), "Wheel");
    game->setEnabled(false);
    EXPECT_EQ(hitName(world, kCentre), "Front") << "then the last drawn";
    EXPECT_EQ(hitName(world, {460, 360}), "Back") << "outside Front, inside Back";
    EXPECT_EQ(hitName(world, {10, 10}), "<none>");

    // Rectangles are half-open: Front spans x 540..740.
    EXPECT_EQ(hitName(world, {540, 360}), "Front");
    EXPECT_EQ(hitName(world, {740, 360}), "Back");

    // A widget that is not a raycast target lets the pointer through.
    world.find("Hud/Front")->getComponent<Image>()->setRaycastTarget(false);
    EXPECT_EQ(hitName(world, kCentre), "Back");
    world.find("Hud/Back")->setActive(false);
    EXPECT_EQ(hitName(world, kCentre), "<none>");

    // Pixel positions scale with the window: Wheel is 450 pixels wide at 1920x1080.
    game->setEnabled(true);
    EXPECT_EQ(hitName(world, {960 + 220, 540}, {1920, 1080}), "Wheel");
    EXPECT_EQ(hitName(world, {960 + 230, 540}, {1920, 1080}), "<none>");
}

TEST(UiHitTest, AFilledImageIsHitOnItsWholeRect) {
    World world;
    Canvas* hud = test::makeCanvas(world, "Hud");
    Image* bar = test::makeImage(world, "Boost", &hud->gameObject(), {.size = {400, 20}});
    bar->setType(ImageType::Filled);
    bar->setFillAmount(0.1f);  // the drawn part is the left tenth only
    EXPECT_EQ(hitName(world, {835, 360}), "Boost");
}

class UiPressTest : public ::testing::Test {
protected:
    void SetUp() override {
        play->gameObject().addComponent<Button>()->clicked.add([this] { log.push_back("play"); });
        quit->gameObject().addComponent<Button>()->clicked.add([this] { log.push_back("quit"); });
        test::makeText(world, "Label", &quit->gameObject(), "Quit");  // over the button
    }
    // What a real pointer does: hit-test on the way down and on the way up.
    void pointerClick(Vec2 at) {
        UiSystem& ui = world.extension<UiSystem>();
        es.pointerDown(ui.hitTest(at));
        es.pointerUp(ui.hitTest(at));
    }

    World world;
    Canvas* menu = test::makeCanvas(world, "Menu");
    Image* play = test::makeImage(world, "Play", &menu->gameObject(),
                                  {.position = {0, 60}, .size = {200, 50}});
    Image* quit = test::makeImage(world, "Quit", &menu->gameObject(),
                                  {.position = {0, -60}, .size = {200, 50}});
    Input in;
    EventSystem es{in};
    std::vector<std::string> log;
};

TEST_F(UiPressTest, APressFoundByHitTestingClicksTheButtonUnderIt) {
    pointerClick({640, 420});  // the quit label: its button clicks
    EXPECT_EQ(log, (std::vector<std::string>{"quit"}));
    EXPECT_EQ(es.currentSelected().get(), &quit->gameObject());
    pointerClick({640, 300});
    EXPECT_EQ(log, (std::vector<std::string>{"quit", "play"}));

    // With the menu canvas hidden the same press reaches nothing.
    menu->setEnabled(false);
    pointerClick({640, 300});
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(es.currentSelected().get(), nullptr);
}

}  // namespace
}  // namespace velmar
