// Every screen of the game laid out on the window shapes players bring (16:9 at two
// sizes, 20:9 and 21:9, 4:3, a phone held upright at 9:16 and 9:20) and checked from
// the interface's own drawn record: no widget outside the window, no label cut short,
// no two buttons on top of each other, no label over another label or under an icon,
// nothing of the ad banner over the screen's labels and buttons, and every button
// large enough for a thumb.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font_cache.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/ui_frame.h"
#include "platform/ui/ui_layout.h"
#include "state/global_values.h"
#include "support/shipped_scenes.h"

namespace velmar {
namespace {

using VelmarGame::GlobalValues;

constexpr double kFrame = 1.0 / 60;
constexpr float kMinButtonPixels = 48;  // a button's short side, at least
constexpr float kSlack = 0.5f;          // rounding of the layout, in pixels

FontCache& fonts() {
    static FontCache cache(FontFace::loadInterfaceFont());
    return cache;
}

// One screen as a player meets it: a scene, the saved values and game state it opens
// with, and the panels brought up on it (objects activated, their canvases enabled).
// An overlay that stays on while the screen is used (the ad banner, kept from the first
// scene) is named in `over`: its widgets may cover no label or button of the screen.
struct Screen {
    std::string name;
    std::string scene;
    std::vector<std::pair<std::string, int>> store;
    int mode = 0;  // GlobalValues::selectedMode
    std::vector<std::string> show;
    std::vector<std::string> hide;
    std::string before = {};  // a scene played first, whose lasting objects stay
    std::string over = {};
};

void PrintTo(const Screen& s, std::ostream* os) {
    *os << s.name;
}

const std::vector<Screen>& screens() {
    // One screen a row.
    // clang-format off
    static const std::vector<Screen> all = {
        {"splash", "Splash", {}, 0, {}, {}},
        {"rate us", "Splash", {}, 0, {"RateUsCanvas"}, {}},
        {"ad loading", "Splash", {}, 0, {"AdsLoadCanvas"}, {}},
        {"menu", "Menu", {{"PPAccept", 1}}, 0, {}, {}},
        {"menu, mode picked", "Menu", {{"PPAccept", 1}}, 0,
         {"MenuCanvas/ModePanel/SelectButton"}, {}},
        {"privacy", "Menu", {}, 0, {}, {}},
        {"shop", "Menu", {{"PPAccept", 1}}, 0, {"Shop/ShopCanvas"}, {}},
        {"menu under the banner", "Menu", {{"PPAccept", 1}}, 0, {"BannerBase"}, {}, "Splash",
         "BannerBase"},
        {"result under the banner", "Gameover", {}, 0, {"BannerBase"}, {}, "Splash", "BannerBase"},
        {"level selection", "LevelSelection", {{"TotalLvlUnlock", 3}}, 0, {}, {}},
        {"stunt levels", "LevelSelection", {{"AllLvls", 1}}, 1, {}, {}},
        {"car selection", "CarSelection", {}, 0, {}, {}},
        {"garage", "Garage", {}, 0, {}, {}},
        {"garage paints", "Garage", {}, 0, {"GarageCanvas/CarDesignButtons/Palettes/Paint"}, {}},
        {"garage wheels", "Garage", {}, 0, {"GarageCanvas/CarDesignButtons/Palettes/Wheels"}, {}},
        {"objective", "Gameplay", {}, 0, {"Levels/Level0/ObjectivePanel"}, {}},
        {"driving", "Gameplay", {}, 0, {"DriveCanvas"}, {"Levels/Level0/ObjectivePanel"}},
        {"paused", "Gameplay", {}, 0, {"Overlay/PausePanel"}, {"Levels/Level0/ObjectivePanel"}},
        {"wrecked", "Gameplay", {}, 0, {"Overlay/ChangeCarPanel"},
         {"Levels/Level0/ObjectivePanel"}},
        {"loading", "Gameplay", {}, 0, {"Loading"}, {}},
        {"stunt driving", "StuntGamePlay", {}, 1, {"DriveCanvas"}, {}},
        {"stunt revive", "StuntGamePlay", {}, 1, {"ReviveCanvas"}, {}},
        {"stunt paused", "StuntGamePlay", {}, 1, {"PauseCanvas/PausePanel"}, {}},
        {"free ride", "FreeMode", {}, 2, {"DriveCanvas", "KeysCanvas/KeySlots/0"}, {}},
        {"free ride revive", "FreeMode", {}, 2, {"ReviveCanvas/RevivePanel"}, {}},
        {"free ride complete", "FreeMode", {}, 2, {"CompleteCanvas/Panel"}, {}},
        {"won", "Gameover", {}, 0, {}, {}},
        {"lost", "Gameover", {}, 0, {}, {}},
    };
    // clang-format on
    return all;
}

const std::vector<Vec2> kWindows = {{1280, 720}, {1600, 720}, {2560, 1080}, {1024, 768},
                                    {720, 1280}, {720, 1600}, {1920, 1080}};

bool overlap(const UiRect& a, const UiRect& b) {
    const Vec2 lo = {std::max(a.min.x, b.min.x), std::max(a.min.y, b.min.y)};
    const Vec2 hi = {std::min(a.max().x, b.max().x), std::min(a.max().y, b.max().y)};
    return hi.x - lo.x > kSlack && hi.y - lo.y > kSlack;
}

bool visible(const UiDrawItem& item) {
    return item.color.a > 0.01f && item.rect.size.x > kSlack && item.rect.size.y > kSlack;
}

bool isIcon(const UiDrawItem& item) {
    static const std::vector<std::string> icons = {
        "arrowLeft", "arrowRight", "arrowUp", "arrowDown", "pedalGas", "pedalBrake",
        "pause",     "lock",       "coin",    "close",     "trophy",   "warning"};
    return item.widget == UiWidget::Image &&
           std::find(icons.begin(), icons.end(), item.sprite) != icons.end();
}

const GameObject* canvasOf(const UiDrawItem& item) {
    const GameObject* o = item.gameObject();
    return o ? rootCanvasObject(*o) : nullptr;
}

bool isBelow(const GameObject* o, const GameObject* ancestor) {
    for (; o; o = o->parent()) {
        if (o == ancestor) return true;
    }
    return false;
}

// A label's glyphs as drawn, or nothing when it has none.
std::optional<UiRect> ink(const TextLayout& layout) {
    if (layout.quads.empty()) return std::nullopt;
    Vec2 lo = layout.quads[0].rect.min, hi = layout.quads[0].rect.max();
    for (const GlyphQuad& q : layout.quads) {
        lo = {std::min(lo.x, q.rect.min.x), std::min(lo.y, q.rect.min.y)};
        hi = {std::max(hi.x, q.rect.max().x), std::max(hi.y, q.rect.max().y)};
    }
    return UiRect{lo, hi - lo};
}

// Whether the label is cut even with two pixels of room around it: a glyph that reaches
// a pixel or two past its box (a J's hook at a left edge) is trimmed, but the label
// reads whole. Centred, so that a left or right edge does not carry the text with it.
bool cutWithGrace(const UiDrawItem& item) {
    TextBlock block = TextBlock::of(item);
    block.horizontal = HorizontalAlign::Center;
    block.rect.min -= Vec2{2, 2};
    block.rect.size += Vec2{4, 4};
    return layoutText(fonts(), block).cut;
}

std::string describe(const UiRect& r) {
    std::ostringstream s;
    s << "[" << r.min.x << "," << r.min.y << " " << r.size.x << "x" << r.size.y << "]";
    return s.str();
}

// Every fault of the frame, one line each; `over` names the root of an overlay that
// must leave the screen's labels and buttons uncovered.
std::vector<std::string> faults(const UiFrame& frame, const std::string& over) {
    std::vector<std::string> out;
    const Vec2 screen = frame.screenSize;
    // Buttons are sized for a window 720 px across on its short side and 1280 on its
    // long one; smaller windows (4:3 at 1024x768) draw everything smaller in proportion.
    const bool thumbSized =
        std::min(screen.x, screen.y) >= 720 && std::max(screen.x, screen.y) >= 1280;
    struct Label {
        const UiDrawItem* item;
        UiRect ink;
    };
    std::vector<Label> labels;
    std::vector<const UiDrawItem*> buttons, icons;

    for (const UiDrawItem& item : frame.items) {
        if (!visible(item)) continue;
        const UiRect& r = item.rect;
        if (r.min.x < -kSlack || r.min.y < -kSlack || r.max().x > screen.x + kSlack ||
            r.max().y > screen.y + kSlack) {
            out.push_back(item.path + " is outside the window: " + describe(r));
        }
        if (item.widget == UiWidget::Text) {
            if (item.text.empty()) continue;
            const TextLayout layout = layoutText(fonts(), TextBlock::of(item));
            if (layout.cut && cutWithGrace(item)) {
                out.push_back(item.path + " \"" + item.text + "\" is cut short in " + describe(r) +
                              " at " + std::to_string(layout.pixels) + " px");
            }
            if (auto box = ink(layout)) labels.push_back({&item, *box});
        } else if (item.button) {
            buttons.push_back(&item);
            if (thumbSized && std::min(r.size.x, r.size.y) < kMinButtonPixels - kSlack) {
                out.push_back(item.path + " is too small to press: " + describe(r));
            }
        } else if (isIcon(item)) {
            icons.push_back(&item);
        }
    }
    // Only widgets of one canvas are compared: a panel on its own canvas covers the
    // screen below it on purpose.
    auto together = [](const UiDrawItem& a, const UiDrawItem& b) {
        return canvasOf(a) == canvasOf(b) && a.object != b.object;
    };
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        for (std::size_t j = i + 1; j < buttons.size(); ++j) {
            const UiDrawItem &a = *buttons[i], &b = *buttons[j];
            if (together(a, b) && overlap(a.rect, b.rect) &&
                !isBelow(b.gameObject(), a.gameObject())) {
                out.push_back(a.path + " and " + b.path + " overlap");
            }
        }
    }
    auto inOverlay = [&](const UiDrawItem& item) {
        const GameObject* canvas = canvasOf(item);
        return !over.empty() && canvas && canvas->name() == over;
    };
    for (const UiDrawItem& cover : frame.items) {
        if (!visible(cover) || !inOverlay(cover)) continue;
        for (const UiDrawItem* b : buttons) {
            if (!inOverlay(*b) && overlap(cover.rect, b->rect)) {
                out.push_back(cover.path + " covers " + b->path);
            }
        }
        for (const Label& l : labels) {
            if (!inOverlay(*l.item) && overlap(cover.rect, l.ink)) {
                out.push_back(cover.path + " covers \"" + l.item->text + "\" (" + l.item->path +
                              ")");
            }
        }
    }
    for (std::size_t i = 0; i < labels.size(); ++i) {
        for (std::size_t j = i + 1; j < labels.size(); ++j) {
            const Label &a = labels[i], &b = labels[j];
            if (together(*a.item, *b.item) && overlap(a.ink, b.ink)) {
                out.push_back("\"" + a.item->text + "\" (" + a.item->path + ") runs into \"" +
                              b.item->text + "\" (" + b.item->path + ")");
            }
        }
        for (const UiDrawItem* icon : icons) {
            if (together(*labels[i].item, *icon) && overlap(labels[i].ink, icon->rect)) {
                out.push_back(icon->path + " covers \"" + labels[i].item->text + "\" (" +
                              labels[i].item->path + ")");
            }
        }
    }
    return out;
}

class ScreenLayoutTest : public test::ShippedScenes<::testing::TestWithParam<Screen>> {
protected:
    ScreenLayoutTest() : ShippedScenes("layout") {}

    void open(const Screen& s) {
        for (const auto& [key, value] : s.store) store_->setInt(key, value);
        GlobalValues::selectedMode = s.mode;
        GlobalValues::selectedLevel = 0;  // the crash level that opens on its objective
        GlobalValues::isWinner = s.name == "won";
        if (!s.before.empty()) {
            ASSERT_FALSE(manager_.loadFirst(s.before));
            world_.runFrame(kFrame);
            ASSERT_TRUE(manager_.loadNow(s.scene));
        } else {
            ASSERT_FALSE(manager_.loadFirst(s.scene));
        }
        for (int i = 0; i < 30; ++i) world_.runFrame(kFrame);
        ASSERT_EQ(manager_.currentScene(), s.scene);
        for (const std::string& path : s.hide) setShown(path, false);
        for (const std::string& path : s.show) setShown(path, true);
    }
    void setShown(const std::string& path, bool shown) {
        GameObject* o = world_.find(path);
        ASSERT_NE(o, nullptr) << path;
        o->setActive(shown);
        if (Canvas* c = o->getComponent<Canvas>()) c->setEnabled(shown);
    }
};

TEST_P(ScreenLayoutTest, EveryWidgetFitsOnEveryWindowShape) {
    const Screen& s = GetParam();
    open(s);
    for (Vec2 window : kWindows) {
        const UiFrame frame = collectUi(world_, window);
        EXPECT_FALSE(frame.items.empty());
        for (const std::string& fault : faults(frame, s.over)) {
            ADD_FAILURE() << s.name << " at " << window.x << "x" << window.y << ": " << fault;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenLayoutTest, ::testing::ValuesIn(screens()),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             std::string name;
                             for (char c : info.param.name) {
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             }
                             return name;
                         });

}  // namespace
}  // namespace velmar
