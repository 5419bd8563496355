#include "platform/ui/ui_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/ui_system.h"
#include "ui/ui_widget_fixture.h"

namespace velmar {
namespace {

using Paths = std::vector<std::string>;
constexpr Vec2 kScreen{1280, 720};

// An image and a text on one object share a path, so texts get a suffix to tell the two apart in
// comparisons.
Paths drawnPaths(World& world, Vec2 screen = kScreen) {
    Paths out;
    for (const UiDrawItem& item : collectUi(world, screen).items) {
        out.push_back(item.path + (item.widget == UiWidget::Text ? " (text)" : ""));
    }
    return out;
}

// A driving HUD with a speed meter and a score, and a pause menu with one button.
class UiFrameTest : public ::testing::Test {
protected:
    // Members are built in declaration order, and that gives the hierarchy order the tests expect:
    // the Hud canvas with order 0 first, then Menu with order 1. The world must stay first because
    // the others are created in it.
    World world;
    Canvas* hud = test::makeCanvas(world, "Hud");
    Image* meter = test::makeImage(world, "Meter", &hud->gameObject());
    Text* score = test::makeText(world, "Score", &hud->gameObject(), "0");
    Canvas* menu = test::makeCanvas(world, "Menu", 1);
    Image* play = test::makeImage(world, "Play", &menu->gameObject());
    Button* playButton = play->gameObject().addComponent<Button>();
    Text* playLabel = test::makeText(world, "Label", &play->gameObject(), "Play");
};

TEST_F(UiFrameTest, CanvasesAndActiveObjectsDecideWhatIsListed) {
    const Paths all{"Hud/Meter", "Hud/Score (text)", "Menu/Play", "Menu/Play/Label (text)"};
    EXPECT_EQ(drawnPaths(world), all);

    hud->setEnabled(false);  // the panel hides as a whole
    EXPECT_EQ(drawnPaths(world), (Paths{"Menu/Play", "Menu/Play/Label (text)"}));
    hud->setEnabled(true);
    EXPECT_EQ(drawnPaths(world), all);

    play->gameObject().setActive(false);  // an inactive object hides its children too
    meter->setEnabled(false);             // a disabled image alone
    EXPECT_EQ(drawnPaths(world), (Paths{"Hud/Score (text)"}));
    play->gameObject().setActive(true);
    meter->setEnabled(true);

    // A nested canvas, disabled, hides its subtree and nothing else.
    Canvas* prompt = test::makeCanvas(world, "Prompt", 0, &hud->gameObject());
    test::makeText(world, "Revive", &prompt->gameObject(), "Revive?");
    // The open prompt adds one item, its text; a canvas is not a drawn item itself.
    EXPECT_EQ(drawnPaths(world).size(), all.size() + 1);
    prompt->setEnabled(false);
    EXPECT_EQ(drawnPaths(world), all);

    // Widgets outside any canvas are never drawn, nor a canvas below an inactive object.
    test::makeImage(world, "Stray", nullptr);
    GameObject* holder = world.createObject("Holder");
    // Two images are new, but the count below grows by one: Icon has a canvas above it and Stray
    // has none.
    test::makeImage(world, "Icon", &test::makeCanvas(world, "Inner", 5, holder)->gameObject());
    EXPECT_EQ(drawnPaths(world).size(), all.size() + 1);
    holder->setActive(false);
    EXPECT_EQ(drawnPaths(world), all);

    EXPECT_TRUE(collectUi(world, {0, 720}).items.empty()) << "a minimised window draws nothing";
}

TEST_F(UiFrameTest, DrawOrderIsSortingOrderThenHierarchy) {
    // The HUD comes first in the hierarchy, but with the higher order it draws on top.
    hud->setSortingOrder(2);
    EXPECT_EQ(drawnPaths(world),
              (Paths{"Menu/Play", "Menu/Play/Label (text)", "Hud/Meter", "Hud/Score (text)"}));

    // Equal orders keep hierarchy order; on one object the image comes before the text.
    hud->setSortingOrder(1);
    // This text joins an object that already has an image, so the expected list names Menu/Play
    // twice, both ahead of its child Label.
    play->gameObject().addComponent<Text>()->setText("caption");
    EXPECT_EQ(drawnPaths(world), (Paths{"Hud/Meter", "Hud/Score (text)", "Menu/Play",
                                        "Menu/Play (text)", "Menu/Play/Label (text)"}));

    // A nested canvas that sorts on its own leaves its parent's place in the order.
    Canvas* popup = test::makeCanvas(world, "Popup", 9, &hud->gameObject());
    popup->setOverrideSorting(true);
    test::makeImage(world, "Card", &popup->gameObject());
    Paths order = drawnPaths(world);
    ASSERT_FALSE(order.empty());
    // Card comes last because its order 9 is above Menu's 1, although its parent canvas Hud is
    // also at 1 and is listed before Menu.
    EXPECT_EQ(order.back(), "Hud/Popup/Card");
    EXPECT_EQ(collectUi(world, kScreen).items.back().sortingOrder, 9);
}

TEST_F(UiFrameTest, FillAmountIsClampedAndRecordedWithItsMethod) {
    meter->setType(ImageType::Filled);
    meter->setFillMethod(FillMethod::Vertical);
    meter->setFillOrigin(FillOrigin::Top);
    struct Case {
        float set;
        float expected;
    };
    // NaN needs its own case: it fails both range comparisons, so a plain clamp could let it
    // through. It is expected to become 0, as -0.5 does, while 1.5 becomes 1.
    const std::vector<Case> cases = {
        {0.25f, 0.25f}, {-0.5f, 0}, {1.5f, 1}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        meter->setFillAmount(c.set);
        // Reading the value back from the component shows that it is already clamped there, not
        // just in the collected record.
        EXPECT_EQ(meter->fillAmount(), c.expected);
        UiFrame frame = collectUi(world, kScreen);
        const UiDrawItem* item = frame.find("Hud/Meter", UiWidget::Image);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->fillAmount, c.expected);
        EXPECT_EQ(item->imageType, ImageType::Filled);
        EXPECT_EQ(item->fillMethod, FillMethod::Vertical);
        EXPECT_EQ(item->fillOrigin, FillOrigin::Top);
    }
    // A horizontal fill cannot start at the top: it starts from the left instead.
    meter->setFillMethod(FillMethod::Horizontal);
    EXPECT_EQ(collectUi(world, kScreen).find("Hud/Meter", UiWidget::Image)->fillOrigin,
              FillOrigin::Left);
}

TEST_F(UiFrameTest, TextColourAndSizeChangesShowInTheNextRecord) {
    // The accented letters, the check mark and the emoji take two, three and four bytes, so a step
    // that mishandles longer sequences would show here.
    const std::string utf8 = "Épave détruite ✓ 🚗";
    score->setText(utf8);
    score->setColor({1, 0.5f, 0, 1});
    score->setFontSize(20);
    score->setHorizontalAlign(HorizontalAlign::Right);
    score->setVerticalAlign(VerticalAlign::Bottom);
    meter->setColor({0, 1, 0, 0.5f});
    meter->setSprite("needle");

    // This window is 1.5 times the canvas reference, so a font size of 20 gives 30 pixels while
    // the recorded fontSize stays 20.
    UiFrame frame = collectUi(world, {1920, 1080});
    const UiDrawItem* text = frame.find("Hud/Score", UiWidget::Text);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, utf8) << "UTF-8 is kept byte for byte";
    EXPECT_EQ(text->color, (Color{1, 0.5f, 0, 1}));
    EXPECT_EQ(text->fontSize, 20);
    EXPECT_FLOAT_EQ(text->fontPixels, 30) << "font size follows the canvas scale";
    EXPECT_EQ(text->horizontalAlign, HorizontalAlign::Right);
    EXPECT_EQ(text->verticalAlign, VerticalAlign::Bottom);
    const UiDrawItem* image = frame.find("Hud/Meter", UiWidget::Image);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->color, (Color{0, 1, 0, 0.5f}));
    EXPECT_EQ(image->sprite, "needle");
    EXPECT_EQ(image->gameObject(), &meter->gameObject());

    score->setFontSize(-3);
    EXPECT_EQ(collectUi(world, kScreen).find("Hud/Score", UiWidget::Text)->fontSize,
              Text::kMinFontSize);
}

TEST_F(UiFrameTest, ButtonImagesShowInteractableAndTheDisabledTint) {
    play->setColor({1, 0.8f, 0.4f, 1});
    play->setDisabledColor({0.5f, 0.5f, 0.5f, 0.5f});
    auto playItem = [&] { return *collectUi(world, kScreen).find("Menu/Play", UiWidget::Image); };

    UiDrawItem item = playItem();
    EXPECT_TRUE(item.button);
    EXPECT_TRUE(item.interactable);
    EXPECT_EQ(item.color, (Color{1, 0.8f, 0.4f, 1}));
    EXPECT_FALSE(collectUi(world, kScreen).find("Hud/Meter", UiWidget::Image)->button);

    playButton->setInteractable(false);
    item = playItem();
    EXPECT_FALSE(item.interactable);
    EXPECT_EQ(item.color, (Color{0.5f, 0.4f, 0.2f, 0.5f}));
    EXPECT_EQ(play->color(), (Color{1, 0.8f, 0.4f, 1})) << "the set colour stays untinted";

    // An icon on the button's face dims with it; one that catches presses of its own
    // is a control of its own and keeps its colour.
    Image* icon = test::makeImage(world, "Icon", &play->gameObject());
    icon->setColor({1, 1, 1, 1});
    icon->setRaycastTarget(false);
    Image* badge = test::makeImage(world, "Badge", &play->gameObject());
    badge->setColor({1, 1, 1, 1});
    auto colourOf = [&](const char* path) {
        return collectUi(world, kScreen).find(path, UiWidget::Image)->color;
    };
    EXPECT_EQ(colourOf("Menu/Play/Icon"), (Color{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(colourOf("Menu/Play/Badge"), (Color{1, 1, 1, 1}));
    playButton->setInteractable(true);
    EXPECT_EQ(colourOf("Menu/Play/Icon"), (Color{1, 1, 1, 1}));

    playButton->setEnabled(false);  // does not react, but is not locked either
    item = playItem();
    EXPECT_FALSE(item.interactable);
    EXPECT_EQ(item.color, (Color{1, 0.8f, 0.4f, 1}));
}

TEST_F(UiFrameTest, UiSystemKeepsTheFrameOfTheLastRenderPhase) {
    UiSystem& ui = world.extension<UiSystem>();
    EXPECT_TRUE(ui.lastFrame().items.empty());
    ui.setScreenSize({1920, 1080});
    world.runFrame(1.0 / 60);
    ASSERT_EQ(ui.lastFrame().items.size(), 4u);
    EXPECT_EQ(ui.lastFrame().screenSize, Vec2(1920, 1080));

    score->setText("120");  // after the render phase: shows in the next frame
    EXPECT_EQ(ui.lastFrame().find("Hud/Score", UiWidget::Text)->text, "0");
    world.runFrame(1.0 / 60);
    EXPECT_EQ(ui.lastFrame().find("Hud/Score", UiWidget::Text)->text, "120");

    // Nobody drawing (a headless run): no frame is kept, a hit test still finds the
    // button, and collecting again picks up the interface as it stands.
    ui.setCollecting(false);
    score->setText("340");
    world.runFrame(1.0 / 60);
    EXPECT_TRUE(ui.lastFrame().items.empty());
    UiFrame now = collectUi(world, ui.screenSize());
    const UiDrawItem* button = now.find("Menu/Play", UiWidget::Image);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(ui.hitTest(button->rect.center()), &playLabel->gameObject());  // the topmost
    ui.setCollecting(true);
    world.runFrame(1.0 / 60);
    EXPECT_EQ(ui.lastFrame().find("Hud/Score", UiWidget::Text)->text, "340");
}

}  // namespace
}  // namespace velmar
