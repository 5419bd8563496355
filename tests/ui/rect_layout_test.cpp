#include "platform/ui/rect_transform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/canvas.h"
#include "platform/ui/grid_layout.h"
#include "platform/ui/image.h"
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
    // In the bottom-right case the anchor (1, 0) is pixel (1280, 720), the offset (-10, 10) moves
    // the pivot to (1270, 710), and a 64x32 rect ending there starts at (1206, 678). In the last
    // case 1280 - 1400 is negative, so the width becomes 0 and x stays at the pivot, 640.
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
        // Both axes grow by 1.5, so the same table gives the second window's answer: 590 becomes
        // 885.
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
    // The width ratio is 2 and the height ratio 1, so the log-space midpoint is sqrt(2); a plain
    // average would give 1.5.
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
    // A zero reference width cannot be divided by. The scale falls back to 1 rather than to the
    // height's ratio, which would be 1.5 here.
    canvas->setReferenceResolution({0, 720});
    EXPECT_FLOAT_EQ(canvas->scaleFor(kFullHd), 1);
}

TEST(RectLayoutTest, AnExpandingCanvasFitsItsWholeReferenceOnEveryWindowShape) {
    World world;
    Canvas* canvas = test::makeCanvas(world, "Canvas");
    canvas->setScreenMatchMode(ScreenMatchMode::Expand);
    // The whole reference area, and a button in the bottom-right corner.
    RectTransform* area = test::place(world.createObject("Area", &canvas->gameObject()),
                                      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, kReference});
    RectTransform* corner = test::place(world.createObject("Corner", &canvas->gameObject()),
                                        {{1, 0}, {1, 0}, {1, 0}, {-20, 20}, {100, 60}});
    struct Shape {
        Vec2 screen;
        float scale;
    };
    const Shape shapes[] = {
        {kReference, 1},     {kFullHd, 1.5f},          // the reference's own shape
        {{1600, 720}, 1},    {{2560, 1080}, 1.5f},     // wider: the height decides
        {{1024, 768}, 0.8f}, {{720, 1600}, 0.5625f},  // taller: the width decides
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(std::to_string(s.screen.x) + "x" + std::to_string(s.screen.y));
        EXPECT_FLOAT_EQ(canvas->scaleFor(s.screen), s.scale);
        const UiRect whole = area->rectOnScreen(s.screen);
        EXPECT_TRUE(sameRect(whole, {(s.screen - kReference * s.scale) * 0.5f, kReference * s.scale}));
        EXPECT_TRUE(sameRect(corner->rectOnScreen(s.screen),
                             {s.screen - Vec2(120, 80) * s.scale, Vec2(100, 60) * s.scale}));
    }
    // Upright, a portrait reference takes over: a phone held upright at 720 x 1600 is
    // one pixel a unit, like a landscape one at 1280 x 720.
    canvas->setPortraitReferenceResolution({720, 1280});
    EXPECT_FLOAT_EQ(canvas->scaleFor({720, 1600}), 1);
    EXPECT_FLOAT_EQ(canvas->scaleFor({1080, 1920}), 1.5f);
    EXPECT_FLOAT_EQ(canvas->scaleFor({1600, 720}), 1) << "landscape keeps its reference";
}

TEST(RectLayoutTest, InPortraitAWidgetReplacesTheValuesItsPortraitPlacementGives) {
    World world;
    Canvas* canvas = test::makeCanvas(world, "Canvas");
    canvas->setScreenMatchMode(ScreenMatchMode::Expand);
    canvas->setPortraitReferenceResolution({720, 1280});
    GameObject* panel = world.createObject("Panel", &canvas->gameObject());
    RectTransform* panelRect =
        test::place(panel, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1100, 400}});
    PortraitPlacement tall;
    tall.sizeDelta = Vec2(600, 900);
    panelRect->setPortrait(tall);
    // A button at the panel's right end in landscape, at its bottom upright.
    GameObject* button = world.createObject("Button", panel);
    RectTransform* buttonRect = test::place(button, {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-20, 0}, {300, 100}});
    PortraitPlacement below;
    below.anchorMin = Vec2(0.5f, 0);
    below.anchorMax = Vec2(0.5f, 0);
    below.pivot = Vec2(0.5f, 0);
    below.anchoredPosition = Vec2(0, 20);
    buttonRect->setPortrait(below);

    EXPECT_TRUE(sameRect(panelRect->rectOnScreen(kReference), {{90, 160}, {1100, 400}}));
    EXPECT_TRUE(sameRect(buttonRect->rectOnScreen(kReference), {{870, 310}, {300, 100}}));
    const Vec2 upright{720, 1600};
    EXPECT_TRUE(sameRect(panelRect->rectOnScreen(upright), {{60, 350}, {600, 900}}));
    EXPECT_TRUE(sameRect(buttonRect->rectOnScreen(upright), {{210, 1130}, {300, 100}}))
        << "its size is the landscape one; anchors, pivot and position are upright";

    // The portrait pivot is the one a scale grows around, and the drawn record agrees.
    button->transform().setLocalScale({2, 2, 1});
    button->addComponent<Image>();
    UiFrame frame = collectUi(world, upright);
    const UiDrawItem* drawn = frame.find("Canvas/Panel/Button", UiWidget::Image);
    ASSERT_NE(drawn, nullptr);
    EXPECT_TRUE(sameRect(drawn->rect, {{60, 1030}, {600, 200}}));
    EXPECT_TRUE(sameRect(drawn->rect, buttonRect->rectOnScreen(upright)));
}

TEST(RectLayoutTest, AGridPlacesItsActiveChildrenRowByRowWithAsManyColumnsAsTheScreenAsks) {
    World world;
    Canvas* canvas = test::makeCanvas(world, "Canvas");
    canvas->setScreenMatchMode(ScreenMatchMode::Expand);
    canvas->setPortraitReferenceResolution({720, 1280});
    GameObject* levels = world.createObject("Levels", &canvas->gameObject());
    test::place(levels, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10}});
    auto* grid = levels->addComponent<GridLayout>();
    grid->setCellSize({100, 50});
    grid->setSpacing({20, 10});
    grid->setColumns(3);
    grid->setPortraitColumns(2);
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 6; ++i) {
        GameObject* cell = world.createObject(std::to_string(i), levels);
        cells.push_back(test::place(cell, {{0, 0}, {0, 0}, {0, 0}, {999, 999}, {1, 1}}));
    }
    cells[2]->gameObject().setActive(false);  // leaves no gap
    world.createObject("NoRect", levels);     // takes no cell

    // Landscape: rows of 3 and 2 (340 and 220 wide), each centred on the grid's centre
    // (640, 360), the two rows 110 tall.
    const std::vector<UiRect> landscape = {
        {{470, 305}, {100, 50}}, {{590, 305}, {100, 50}}, {{710, 305}, {100, 50}},
        {{530, 365}, {100, 50}}, {{650, 365}, {100, 50}},
    };
    // Upright (720 x 1600, one pixel a unit, centre 360, 800): rows of 2, 2 and 1.
    const std::vector<UiRect> upright = {
        {{250, 715}, {100, 50}}, {{370, 715}, {100, 50}}, {{250, 775}, {100, 50}},
        {{370, 775}, {100, 50}}, {{310, 835}, {100, 50}},
    };
    const std::vector<int> shown = {0, 1, 3, 4, 5};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE("cell " + std::to_string(shown[i]));
        EXPECT_TRUE(sameRect(cells[shown[i]]->rectOnScreen(kReference), landscape[i]));
        EXPECT_TRUE(sameRect(cells[shown[i]]->rectOnScreen({720, 1600}), upright[i]));
    }
    EXPECT_EQ(grid->columnsFor(true), 2);
    grid->setPortraitColumns(0);
    EXPECT_EQ(grid->columnsFor(true), 3) << "no portrait count: as in landscape";
}

TEST(RectLayoutTest, WithoutACanvasTheWindowIsTheParentAtOnePixelAUnit) {
    World world;
    GameObject* o = world.createObject("Loose");
    // The 10 units stay 10 pixels: the 1.5 scale seen on this window elsewhere comes from a
    // canvas, and there is none here.
    RectTransform* rt = test::place(o, {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {10, 10}});
    EXPECT_TRUE(sameRect(rt->rectOnScreen(kFullHd), {{1910, 0}, {10, 10}}));
}

}  // namespace
}  // namespace velmar
