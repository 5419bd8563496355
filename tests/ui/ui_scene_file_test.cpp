#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component_registry.h"
#include "platform/core/world.h"
#include "platform/scene/scene_json.h"
#include "platform/scene/scene_reader.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/ui_frame.h"
#include "ui/ui_widget_fixture.h"

namespace velmar {
namespace {

// A 640x360 canvas (two pixels a unit on a 1280x720 window) with a radial boost gauge
// and its caption.
constexpr std::string_view kHud = R"({"objects": [
  {"name": "Hud", "components": [
     {"type": "Canvas", "fields": {"sortingOrder": 3, "referenceResolution": [640, 360],
                                   "matchWidthOrHeight": 1}}],
   "children": [
     {"name": "Gauge", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [1, 0], "anchorMax": [1, 0],
                                             "pivot": [1, 0], "anchoredPosition": [-10, 10],
                                             "sizeDelta": [80, 80]}},
        {"type": "Image", "fields": {"color": "#ff000080", "type": "filled",
                                     "fillMethod": "radial360", "fillOrigin": "top",
                                     "fillClockwise": false, "fillAmount": 0.4,
                                     "sprite": "ring", "raycastTarget": false}}],
      "children": [
        {"name": "Caption", "components": [
           {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                                "sizeDelta": [0, 0]}},
           {"type": "Text", "fields": {"text": "Nitro ✓", "fontSize": 12,
                                       "color": [1, 1, 1, 1], "horizontalAlign": "center",
                                       "verticalAlign": "middle"}}]}]}]}]})";

// Builds the scene text into the world; returns the loader's error, or "" when it loaded.
std::string load(World& world, std::string_view text) {
    // Registration comes before parsing because the scene names its component types by string.
    // This runs on each load against the one global registry, so registering again must be
    // harmless.
    registerUiComponents(ComponentRegistry::global());
    try {
        PrefabLoader none = PrefabLoader::none();
        ParsedScene scene = parseScene(text, "scenes/Hud.json", none);
        buildScene(world, scene);
    } catch (const SceneError& e) {
        // A SceneError becomes text here; an exception of another type leaves the function and
        // fails the test.
        return e.what();
    }
    return "";
}

// Uses a throwaway world, so whatever was built before a failure is gone when this returns.
std::string loadError(std::string_view text) {
    World world;
    return load(world, text);
}

TEST(UiSceneFileTest, CanvasImageAndTextFieldsReadFromAFile) {
    World world;
    ASSERT_EQ(load(world, kHud), "");

    UiFrame frame = collectUi(world, {1280, 720});
    // The canvas gives no item of its own, so the two are Gauge's image and Caption's text, parent
    // before child.
    ASSERT_EQ(frame.items.size(), 2u);
    const UiDrawItem& gauge = frame.items[0];
    EXPECT_EQ(gauge.path, "Hud/Gauge");
    EXPECT_EQ(gauge.sortingOrder, 3);
    // 720 / 360 gives a scale of 2. In units the gauge spans x 550 to 630 and y 270 to 350 from
    // the top, which doubles to (1100, 540) and 160x160.
    EXPECT_TRUE(test::sameRect(gauge.rect, {{1100, 540}, {160, 160}}));
    // The last two hex digits of the colour are alpha: 80 is 128 of 255.
    EXPECT_EQ(gauge.color, (Color{1, 0, 0, 128.0f / 255.0f}));
    EXPECT_EQ(gauge.imageType, ImageType::Filled);
    EXPECT_EQ(gauge.fillMethod, FillMethod::Radial360);
    EXPECT_EQ(gauge.fillOrigin, FillOrigin::Top);
    EXPECT_FALSE(gauge.fillClockwise);
    EXPECT_FLOAT_EQ(gauge.fillAmount, 0.4f);
    EXPECT_EQ(gauge.sprite, "ring");
    EXPECT_FALSE(gauge.raycastTarget);

    const UiDrawItem& caption = frame.items[1];
    EXPECT_EQ(caption.widget, UiWidget::Text);
    // Anchors from 0 to 1 with a size delta of 0 make the caption fill its parent.
    EXPECT_TRUE(test::sameRect(caption.rect, gauge.rect));
    EXPECT_EQ(caption.text, "Nitro ✓");
    EXPECT_EQ(caption.fontSize, 12);
    EXPECT_FLOAT_EQ(caption.fontPixels, 24);
    EXPECT_EQ(caption.horizontalAlign, HorizontalAlign::Center);
    EXPECT_EQ(caption.verticalAlign, VerticalAlign::Middle);
}

TEST(UiSceneFileTest, AMisspeltChoiceIsRefusedWithTheAllowedNames) {
    std::string text(kHud);
    text.replace(text.find("\"radial360\""), 11, "\"diagonal\"");
    std::string error = loadError(text);
    EXPECT_NE(error.find("fillMethod"), std::string::npos) << error;
    EXPECT_NE(error.find(R"(one of "horizontal", "vertical", "radial360", not "diagonal")"),
              std::string::npos)
        << error;

    text = std::string(kHud);
    text.replace(text.find("\"middle\""), 8, "7");
    error = loadError(text);
    EXPECT_NE(error.find(R"(verticalAlign: expected one of "top", "middle", "bottom")"),
              std::string::npos)
        << error;

    // A fill amount beyond its range is refused with the range (the setter clamps what
    // the game's code sets).
    text = std::string(kHud);
    text.replace(text.find("0.4"), 3, "2.5");
    error = loadError(text);
    EXPECT_NE(error.find("fillAmount: expected a number from 0 to 1, not 2.5"), std::string::npos)
        << error;
}

// A screen that turns upright: an expanding canvas with a portrait reference, a panel
// whose portrait placement makes it tall, and a grid of two cells.
constexpr std::string_view kTurning = R"({"objects": [
  {"name": "Menu", "components": [
     {"type": "Canvas", "fields": {"screenMatchMode": "expand", "referenceResolution": [1280, 720],
                                   "portraitReferenceResolution": [720, 1280]}}],
   "children": [
     {"name": "Modes", "components": [
        {"type": "RectTransform", "fields": {"sizeDelta": [1000, 200],
                                             "portrait": {"sizeDelta": [400, 600]}}},
        {"type": "GridLayout", "fields": {"cellSize": [300, 150], "spacing": [20, 20],
                                          "columns": 2, "portraitColumns": 1}}],
      "children": [
        {"name": "Crash", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
        {"name": "Stunt", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}]}]})";

TEST(UiSceneFileTest, APortraitPlacementAndAGridReadFromAFile) {
    World world;
    ASSERT_EQ(load(world, kTurning), "");
    UiFrame wide = collectUi(world, {1600, 720});
    UiFrame upright = collectUi(world, {720, 1600});
    ASSERT_EQ(wide.items.size(), 2u);
    ASSERT_EQ(upright.items.size(), 2u);
    EXPECT_TRUE(test::sameRect(wide.items[0].rect, {{490, 285}, {300, 150}}));
    EXPECT_TRUE(test::sameRect(wide.items[1].rect, {{810, 285}, {300, 150}}));
    EXPECT_TRUE(test::sameRect(upright.items[0].rect, {{210, 640}, {300, 150}}));
    EXPECT_TRUE(test::sameRect(upright.items[1].rect, {{210, 810}, {300, 150}}));
}

TEST(UiSceneFileTest, APortraitPlacementTakesOnlyTheFiveValuesWithinTheirRanges) {
    struct Case {
        std::string from, to, message;
    };
    const std::vector<Case> cases = {
        {R"("sizeDelta": [400, 600])", R"("size": [400, 600])",
         "portrait/size: expected one of anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta"},
        {R"("sizeDelta": [400, 600])", R"("anchorMax": [1, 1.5])",
         "portrait/anchorMax/1: expected a number from 0 to 1, not 1.5"},
        {R"({"sizeDelta": [400, 600]})", R"([400, 600])", "portrait: expected an object"},
        {R"("expand")", R"("stretch")", R"(one of "matchWidthOrHeight", "expand", not "stretch")"},
        {R"("portraitColumns": 1)", R"("portraitColumns": -1)",
         "portraitColumns: expected a number from 0 to 64, not -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        std::string text(kTurning);
        text.replace(text.find(c.from), c.from.size(), c.to);
        const std::string error = loadError(text);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace velmar
