// Real pointer presses reach the interface's buttons at the frame's input phase, after
// hit-testing what the interface shows: press, release and click as for any press.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/pointer_router.h"
#include "ui/ui_widget_fixture.h"

namespace velmar {
namespace {

// The world is declared first and so destroyed last, and input comes before events, which is built
// from it. Button callbacks capture this and write to heard, so a rig must stay where it was
// constructed.
struct RouterRig {
    World world;
    Input input;
    EventSystem events{input};
    std::vector<std::string> heard;

    // Puts the button on a canvas of its own, named after it, so order decides between buttons
    // that overlap. The callbacks copy name, because the parameter may refer to a temporary that
    // is gone when they run.
    Button* button(const std::string& name, Vec2 position, int order = 0) {
        Canvas* canvas = test::makeCanvas(world, name + "Canvas", order);
        test::makeImage(world, name, &canvas->gameObject(),
                        {.position = position, .size = {200, 100}});
        auto* b = world.find(name + "Canvas/" + name)->addComponent<Button>();
        b->pressed.add([this, name] { heard.push_back(name + " press"); });
        b->released.add([this, name] { heard.push_back(name + " release"); });
        b->clicked.add([this, name] { heard.push_back(name + " click"); });
        return b;
    }
    RouterRig() {
        input.attach(world);
        PointerRouter::of(world).setEventSystem(&events);
    }
    void frame() { world.runFrame(1.0 / 60.0); }
};

TEST(PointerRouter, APressInsideAButtonPressesItAtTheInputPhaseAndAReleaseThereClicks) {
    RouterRig rig;
    rig.button("Play", {0, 0});
    rig.frame();
    // Fed between frames, as a window's event pump does; nothing happens until the frame.
    PointerRouter::of(rig.world).pressed({640, 360});
    EXPECT_TRUE(rig.heard.empty());
    rig.frame();
    EXPECT_EQ(rig.heard, (std::vector<std::string>{"Play press"}));
    ASSERT_TRUE(rig.events.currentSelected());
    EXPECT_EQ(rig.events.currentSelected()->name(), "Play");
    // The release point differs from the press point, but with Play covering x 540 to 740 and y
    // 310 to 410 of a 1280x720 window it is still inside, so it counts as a click.
    PointerRouter::of(rig.world).released({650, 370});
    rig.frame();
    EXPECT_EQ(rig.heard, (std::vector<std::string>{"Play press", "Play release", "Play click"}));
}

TEST(PointerRouter, ReleaseOutsideLetsGoWithoutAClickAndDisabledOrEmptySpaceDoNothing) {
    RouterRig rig;
    Button* play = rig.button("Play", {0, 0});
    rig.frame();
    PointerRouter::of(rig.world).pressed({640, 360});
    PointerRouter::of(rig.world).released({20, 20});  // dragged off before letting go
    rig.frame();
    EXPECT_EQ(rig.heard, (std::vector<std::string>{"Play press", "Play release"}));

    rig.heard.clear();
    play->setInteractable(false);
    // Four events wait for one frame. The first pair meets the disabled button and the second pair
    // meets no widget, so neither adds to heard.
    PointerRouter::of(rig.world).pressed({640, 360});
    PointerRouter::of(rig.world).released({640, 360});
    PointerRouter::of(rig.world).pressed({20, 20});
    PointerRouter::of(rig.world).released({20, 20});
    rig.frame();
    EXPECT_TRUE(rig.heard.empty());
    EXPECT_FALSE(rig.events.currentSelected()) << "a press on empty space clears it";
}

TEST(PointerRouter, OverlappingCanvasesTheTopOneTakesThePress) {
    RouterRig rig;
    rig.button("Under", {0, 0}, 0);
    // Over spans x 590 to 790 and Under 540 to 740, so a press at x 640 lies in both. Order 3
    // beats 0, and the exact comparison below also shows that Under heard nothing.
    rig.button("Over", {50, 0}, 3);
    rig.frame();
    PointerRouter::of(rig.world).pressed({640, 360});
    PointerRouter::of(rig.world).released({640, 360});
    rig.frame();
    EXPECT_EQ(rig.heard, (std::vector<std::string>{"Over press", "Over release", "Over click"}));
}

}  // namespace
}  // namespace velmar
