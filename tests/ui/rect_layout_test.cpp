#include "platform/ui/rect_transform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/canvas.h"
#include "platform/ui/ui_frame.h"
#include "ui/ui_widget_fixture.h"

namespace velmar {
namespace {

using test::Layout;
using test::sameRect;

constexpr Vec2 kReference{1280, 720};
constexpr Vec2 kFullHd{1920, 1080};  // the same shape, 1.5 pixels a unit

struct LayoutCase {
    std::string name;
    Layout layout;
    UiRect pixels;  // on a 1280x720 window: top-left origin, y down
};

TEST(RectLayoutTest, AnchorsPivotAndSizeGiveTheRectOnTwoWindowSizes) {
    const std::vector<LayoutCase> cases = {
        {"centred fixed size", {}, {{590, 310}, {100, 100}}},
        {"top-left corner with a margin",
         {{0, 1}, {0, 1}, {0, 1}, {20, -20}, {200, 48}},
         {{20, 20}, {200, 48}}},
        {"bottom-right corner",
         {{1, 0}, {1, 0}, {1, 0}, {-10, 10}, {64, 32}},
         {{1206, 678}, {64, 32}}},
        {"stretched with 10-unit margins",
         {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}},
         {{10, 10}, {1260, 700}}},
        {"bar stretched across the top",
         {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 60}},
         {{0, 0}, {1280, 60}}},
        {"pivot at its corner, moved from the centre",
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 20}, {50, 40}},
         {{650, 300}, {50, 40}}},
        {"margins wider than the parent: zero width at the pivot",
         {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-1400, 0}},
         {{640, 0}, {0, 720}}},
    };
    World world;
    Canvas* canvas = test::makeCanvas(world, "Canvas");
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* o = world.createObject(c.name, &canvas->gameObject());
        RectTransform* rt = test::place(o, c.layout);
        EXPECT_TRUE(sameRect(rt->rectOnScreen(kReference), c.pixels));
        UiRect scaled{c.pixels.min * 1.5f, c.pixels.size * 1.5f};
        EXPECT_TRUE(sameRect(rt->rectOnScreen(kFullHd), scaled));
    }
}

TEST(RectLayoutTest, NestedRectsLayOutInsideTheirParentAndScaleWithIt) {
    World world;
    Canvas* canvas = test::makeCanvas(world, "Canvas");
    GameObject* panel = world.createObject("Panel", &canvas->gameObject());
    test::place(panel, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}});
    // A grouping object without a RectTransform passes its parent's rect on.
    GameObject* group = world.createObject("Group", panel);
    GameObject* close = world.createObject("Close", group);
    test::place(close, {{1, 1}, {1, 1}, {1, 1}, {-5, -5}, {30, 30}});
    EXPECT_TRUE(sameRect(close->getComponent<RectTransform>()->rectOnScreen(kReference),
                         {{1235, 15}, {30, 30}}));

    // A scaled button grows around its pivot and its stretched label grows with it.
    GameObject* button = world.createObject("Button", &canvas->gameObject());
    test::place(button, {});
    button->transform().setLocalScale({1.5f, 1.5f, 1});
    GameObject* label = world.createObject("Label", button);
    RectTransform* labelRect =
        test::place(label, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-10, -10}});
    EXPECT_TRUE(sameRect(button->getComponent<RectTransform>()->rectOnScreen(kReference),
                         {{565, 285}, {150, 150}}));
    EXPECT_TRUE(sameRect(labelRect->rectOnScreen(kReference), {{572.5f, 292.5f}, {135, 135}}));

    // A local position (a shake) moves the widget and its children by that many units,
    // y up; scaled by the canvas like everything else.
    button->transform().setLocalPosition({8, 4, 0});
    EXPECT_TRUE(sameRect(button->getComponent<RectTransform>()->rectOnScreen(kReference),
                         {{573, 281}, {150, 150}}));
    EXPECT_TRUE(sameRect(labelRect->rectOnScreen(kFullHd),
                         {{(572.5f + 8) * 1.5f, (292.5f - 4) * 1.5f}, {202.5f, 202.5f}}));
    button->transform().setLocalPosition({0, 0, 0});

    // The drawn record agrees with rectOnScreen.
    label->addComponent<Image>();
    UiFrame frame = collectUi(world, kFullHd);
    const UiDrawItem* item = frame.find("Canvas/Button/Label", UiWidget::Image);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(sameRect(item->rect, labelRect->rectOnScreen(kFullHd)));
}

TEST(RectLayoutTest, CanvasScaleFollowsItsModeOnAnyWindowShape) {
    World world;
    Canvas* canvas = test::makeCanvas(world, "Canvas");
    RectTransform* box = test::place(world.createObject("Box", &canvas->gameObject()), {});
    const Vec2 wide{2560, 720};  // twice the reference width, the same height

    canvas->setMatchWidthOrHeight(0);
    EXPECT_FLOAT_EQ(canvas->scaleFor(wide), 2);
    EXPECT_TRUE(sameRect(box->rectOnScreen(wide), {{1180, 260}, {200, 200}}));
    canvas->setMatchWidthOrHeight(1);
    EXPECT_FLOAT_EQ(canvas->scaleFor(wide), 1);
    EXPECT_TRUE(sameRect(box->rectOnScreen(wide), {{1230, 310}, {100, 100}}));
    canvas->setMatchWidthOrHeight(0.5f);  // halfway in log space
    EXPECT_NEAR(canvas->scaleFor(wide), std::sqrt(2.0f), 1e-5f);
    canvas->setMatchWidthOrHeight(7);  // out of range: follows the height
    EXPECT_FLOAT_EQ(canvas->scaleFor(wide), 1);

    canvas->setScaleMode(CanvasScaleMode::ConstantPixelSize);
    canvas->setScaleFactor(2);
    EXPECT_FLOAT_EQ(canvas->scaleFor(wide), 2);
    EXPECT_FLOAT_EQ(canvas->scaleFor(kReference), 2);
    canvas->setScaleFactor(0);  // unusable: one pixel a unit rather than nothing drawn
    EXPECT_FLOAT_EQ(canvas->scaleFor(kReference), 1);

    canvas->setScaleMode(CanvasScaleMode::ScaleWithScreen);
    canvas->setReferenceResolution({0, 720});
    EXPECT_FLOAT_EQ(canvas->scaleFor(kFullHd), 1);
}

TEST(RectLayoutTest, WithoutACanvasTheWindowIsTheParentAtOnePixelAUnit) {
    World world;
    GameObject* o = world.createObject("Loose");
    RectTransform* rt = test::place(o, {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {10, 10}});
    EXPECT_TRUE(sameRect(rt->rectOnScreen(kFullHd), {{1910, 0}, {10, 10}}));
}

}  // namespace
}  // namespace velmar
