// The interface drawn with OpenGL on an offscreen target, checked pixel by pixel.
// Needs a display (xvfb-run); without one the tests skip, with one they must draw.
#include "platform/ui/gl_ui_renderer.h"

#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/core/component_registry.h"
#include "platform/core/world.h"
#include "platform/gl/gl_context.h"
#include "platform/gl/gl_framebuffer.h"
#include "platform/gl/rgba_image.h"
#include "platform/scene/scene_reader.h"
#include "platform/ui/ui_components.h"
#include "ui/ui_widget_fixture.h"

namespace velmar {
namespace {

// A variable that is set but empty counts as no display, hence the look at the first character as
// well as the pointer.
bool hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// One context and renderer per program: a software driver is slow to make them.
struct Shared {
    // Holds the reason when the context or the renderer could not be made; SetUp prints it.
    std::string error;
    // Declared before the renderer because members are destroyed in reverse order: the renderer
    // goes first, while its context still exists.
    std::unique_ptr<GlContext> context;
    std::unique_ptr<GlUiRenderer> renderer;
};

Shared& shared() {
    // The initialiser runs on the first call only. A failure is kept like a success, so later
    // tests report the same error instead of trying again.
    static Shared s = [] {
        Shared out;
        out.context = GlContext::createOffscreen(64, 64, out.error);
        // Without a context the renderer stays null, so SetUp can detect either failure by looking
        // at this one pointer.
        if (out.context) out.renderer = GlUiRenderer::create(out.error);
        return out;
    }();
    if (s.context) s.context->makeCurrent();
    return s;
}

int distance(Rgba8 a, Rgba8 b) {
    // The mean difference of the three colour channels; alpha is ignored. Integer division rounds
    // down, so channels that are off by 2 in total still give 0, while pure red against black
    // gives 85.
    return (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b)) / 3;
}

class GlUiRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running, so no test touches a null
        // renderer.
        if (!hasDisplay()) GTEST_SKIP() << "no display: OpenGL tests need one (xvfb-run)";
        Shared& s = shared();
        // With a display present, a missing renderer is a failure and not a skip. A fatal failure
        // here also stops the body from running.
        ASSERT_NE(s.renderer, nullptr) << s.error;
        renderer = s.renderer.get();
    }

    // The frame drawn over a plain background on a target of the frame's size.
    RgbaImage render(const UiFrame& frame, Color background,
                     const std::function<void()>& before = {}) {
        const int w = int(frame.screenSize.x), h = int(frame.screenSize.y);
        std::string error;
        // Made on the first render of a test and resized on later ones, so a test may render
        // frames of different sizes.
        if (!target) target = GlFramebuffer::create(w, h, error);
        EXPECT_NE(target, nullptr) << error;
        // EXPECT_NE does not leave the function, and the ASSERT forms cannot be used where a value
        // is returned. The empty image tells callers to stop before they read pixels.
        if (!target) return {};
        target->resize(w, h);
        target->bind();
        glClearColor(background.r, background.g, background.b, background.a);
        glClearDepth(1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Runs after the clear and just before the draw, so the renderer meets exactly the state
        // the hook leaves behind and the background is already in place.
        if (before) before();
        renderer->draw(frame, w, h);
        return RgbaImage::readFramebuffer(w, h);
    }

    // Pixels of `image` whose centre lies in `region` (or outside it) and match `test`.
    static int count(const RgbaImage& image, const std::function<bool(int, int)>& region,
                     const std::function<bool(Rgba8)>& test) {
        // The region is given pixel positions and the test only a colour. Callers that compare two
        // images therefore put the comparison in the region and pass a test that is always true.
        int n = 0;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                if (region(x, y) && test(image.at(x, y))) ++n;
            }
        }
        return n;
    }

    // Not owned: it points into the shared object, which lasts until the program ends.
    GlUiRenderer* renderer = nullptr;
    // Belongs to one test and is freed with the fixture, while the shared context is still alive.
    std::unique_ptr<GlFramebuffer> target;
};

UiDrawItem image(UiRect rect, Color color) {
    UiDrawItem item;
    item.rect = rect;
    item.color = color;
    return item;
}

UiDrawItem text(UiRect rect, std::string s, float pixels, Color color) {
    UiDrawItem item = image(rect, color);
    item.widget = UiWidget::Text;
    item.text = std::move(s);
    item.fontPixels = pixels;
    return item;
}

bool in(const UiRect& r, int x, int y) {
    // Samples the centre of the pixel. A rectangle from 30 to 230 takes in columns 30 to 229:
    // column 229 is tested at 229.5, column 230 at 230.5.
    return r.contains({float(x) + 0.5f, float(y) + 0.5f});
}

TEST_F(GlUiRendererTest, FillsPaintTheirPartAndNothingElse) {
    // Leaves 40 pixels free at the sides and 20 above and below on the 240 x 120 target, so paint
    // outside the meter would be seen.
    const UiRect meter{{40, 20}, {160, 80}};
    const Color red{1, 0, 0, 1};
    struct Case {
        const char* name;
        FillMethod method;
        FillOrigin origin;
        float amount;
        std::function<bool(float u, float v)> shown;  // fractions of the meter, y down
    };
    // One straight and one radial fill. With y down, a clockwise quarter turn from the right edge
    // ends at the bottom, which is the lower right quarter.
    const Case cases[] = {
        {"horizontal 0.5", FillMethod::Horizontal, FillOrigin::Left, 0.5f,
         [](float u, float) { return u < 0.5f; }},
        {"radial 0.25 from the right", FillMethod::Radial360, FillOrigin::Right, 0.25f,
         [](float u, float v) { return u > 0.5f && v > 0.5f; }},
    };
    for (const Case& c : cases) {
        UiDrawItem meterItem = image(meter, red);
        meterItem.imageType = ImageType::Filled;
        meterItem.fillMethod = c.method;
        meterItem.fillOrigin = c.origin;
        meterItem.fillAmount = c.amount;
        UiFrame frame{{240, 120}, {meterItem}};
        const RgbaImage shot = render(frame, {0, 0, 0, 1});
        ASSERT_FALSE(shot.empty());
        int wrong = 0, painted = 0;
        for (int y = 0; y < shot.height; ++y) {
            for (int x = 0; x < shot.width; ++x) {
                // Pixel centres as fractions of the meter: column 40 gives 0.5 / 160, about 0.003,
                // and values below 0 or above 1 lie outside it.
                const float u = (float(x) + 0.5f - meter.min.x) / meter.size.x;
                const float v = (float(y) + 0.5f - meter.min.y) / meter.size.y;
                // Pixels on a border may be either; everything else must be exact.
                const float du = 1.5f / meter.size.x, dv = 1.5f / meter.size.y;
                auto near = [](float a, float b, float d) { return std::abs(a - b) < d; };
                // The skipped bands reach 1.5 pixels to either side of the edges and the middle
                // lines, where a fill may end: 1.5 / 160 is about 0.009 across and 1.5 / 80 about
                // 0.019 down.
                if (near(u, 0, du) || near(u, 0.5f, du) || near(u, 1, du) || near(v, 0, dv) ||
                    near(v, 0.5f, dv) || near(v, 1, dv)) {
                    continue;
                }
                // The range checks come first because the region functions look only at halves: u
                // < 0.5 would also hold to the left of the meter.
                const bool expected = u > 0 && u < 1 && v > 0 && v < 1 && c.shown(u, v);
                const bool red = distance(shot.at(x, y), {255, 0, 0, 255}) < 10;
                const bool black = distance(shot.at(x, y), {0, 0, 0, 255}) < 10;
                // Expected pixels must be red and all others black, so a half-blended colour
                // counts as wrong in both places.
                if (expected ? !red : !black) ++wrong;
                painted += red;
            }
        }
        EXPECT_EQ(wrong, 0) << c.name;
        // Half the meter is 6400 pixels and a quarter 3200, so even with the border bands left out
        // a correct fill stays well above 1000.
        EXPECT_GT(painted, 1000) << c.name;
    }
}

TEST_F(GlUiRendererTest, TextDrawsInsideItsRectangleOnlyAndNewGlyphsReachTheTexture) {
    // The two rectangles lie one above the other, from 30 to 90 and from 110 to 170 down, with a
    // gap between them, so ink can be assigned to one label.
    const UiRect hello{{30, 30}, {200, 60}};
    const UiRect world{{30, 110}, {200, 60}};
    const Color ink{0.05f, 0.05f, 0.1f, 1};
    // Red alone is enough to tell ink from paper: the background has 255 and the ink about 13. The
    // threshold therefore counts pixels that a glyph covers by a little more than half.
    auto dark = [](Rgba8 p) { return p.r < 128; };

    UiFrame first{{320, 200}, {text(hello, "Hello", 32, ink)}};
    const RgbaImage one = render(first, {1, 1, 1, 1});
    ASSERT_FALSE(one.empty());
    EXPECT_GT(count(
                  one, [&](int x, int y) { return in(hello, x, y); }, dark),
              150);
    EXPECT_EQ(count(
                  one, [&](int x, int y) { return !in(hello, x, y); }, dark),
              0);

    // Letters the atlas did not hold before (none of "Hello"'s) must be sent to the
    // texture for the next frame, or they come out blank.
    UiFrame second{{320, 200}, {text(hello, "Hello", 32, ink), text(world, "Wrack", 32, ink)}};
    // Drawn by the same renderer as the first frame, so glyphs that are already in its texture and
    // new ones have to work side by side.
    const RgbaImage two = render(second, {1, 1, 1, 1});
    EXPECT_GT(count(
                  two, [&](int x, int y) { return in(world, x, y); }, dark),
              150);
    EXPECT_EQ(count(
                  two, [&](int x, int y) { return !in(hello, x, y) && !in(world, x, y); }, dark),
              0);
}

TEST_F(GlUiRendererTest, TheHigherSortingOrderDrawsOnTop) {
    World scene;
    // Both images use this one layout, so they cover each other completely and the draw order
    // alone decides the colour at the centre.
    const test::Layout middle{{0.25f, 0.25f}, {0.75f, 0.75f}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
    Canvas* top = test::makeCanvas(scene, "Top", 5);
    test::makeImage(scene, "Green", &top->gameObject(), middle)->setColor({0, 1, 0, 1});
    Canvas* below = test::makeCanvas(scene, "Below", 1);  // later in the hierarchy
    test::makeImage(scene, "Red", &below->gameObject(), middle)->setColor({1, 0, 0, 1});

    // Collects the interface anew on each call, which lets the changed sorting order below reach
    // the frame. An empty shot gives a default colour instead of a read outside the image.
    auto centre = [&] {
        const RgbaImage shot = render(collectUi(scene, {160, 90}), {0, 0, 0, 1});
        return shot.empty() ? Rgba8{} : shot.at(80, 45);
    };
    // Green belongs to the canvas that was created first. If hierarchy order decided, red would
    // cover it.
    EXPECT_EQ(distance(centre(), {0, 255, 0, 255}), 0);
    // 9 now exceeds the other canvas's 5, so the result must flip although neither object has
    // moved.
    below->setSortingOrder(9);
    EXPECT_EQ(distance(centre(), {255, 0, 0, 255}), 0);
}

TEST_F(GlUiRendererTest, DrawsOverTheSceneWhateverDepthAndCullingAndPutsThemBack) {
    const UiFrame frame{{100, 100}, {image({{10, 10}, {80, 80}}, {0, 0, 1, 0.5f})}};
    // The hook sets up hostile state: with depth 0 stored and GL_LESS no fragment can pass,
    // culling both faces drops all triangles, and without blending the blue would be opaque. The
    // renderer has to override all three.
    const RgbaImage shot = render(frame, {1, 0, 0, 1}, [] {
        glClearDepth(0);  // a depth test left on would reject everything
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT_AND_BACK);
        glDisable(GL_BLEND);
    });
    ASSERT_FALSE(shot.empty());
    // Half-transparent blue over red: blended, not replaced.
    EXPECT_LE(distance(shot.at(50, 50), {128, 0, 128, 255}), 2);
    // Five pixels in from the corner is outside the rectangle, which starts at 10, so the
    // background must be untouched.
    EXPECT_EQ(distance(shot.at(5, 5), {255, 0, 0, 255}), 0);
    // The renderer must hand back the state it found, including blending that was off, or whatever
    // draws the scene next would inherit its settings.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // The context is shared by all tests here, so the hook's changes are returned to OpenGL's
    // defaults. Blending is off by default and needs no line.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDepthFunc(GL_LESS);
    glClearDepth(1);
}

// The interface objects of a content scene (canvases and everything below them, with
// only their interface components), so it loads without the rest of the game. Root
// panels in `hidden` are left out; objects in `shown` are active, as the game makes
// them when something happens.
std::string interfaceOf(const std::string& sceneName, const std::vector<std::string>& hidden,
                        const std::vector<std::string>& shown) {
    auto listed = [](const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    // If the file is missing the stream has nothing to read and parse throws, which fails the test
    // instead of giving an empty interface.
    std::ifstream in(std::filesystem::path(VELMAR_CONTENT_DIR) / "scenes" / (sceneName + ".json"));
    const nlohmann::json scene = nlohmann::json::parse(in);
    // Any type not named here is dropped without a message, so a new kind of interface component
    // has to be added or it will be missing from the picture.
    const std::set<std::string> kept{"Canvas", "RectTransform", "Image", "Text", "Button"};
    // A std::function because the lambda calls itself by name for the children. It captures by
    // reference and must not outlive this function.
    std::function<nlohmann::json(const nlohmann::json&)> strip = [&](const nlohmann::json& o) {
        nlohmann::json out{{"name", o.at("name")},
                           {"components", nlohmann::json::array()},
                           {"children", nlohmann::json::array()}};
        // Copied only if present, so that an object without the key keeps the loader's default.
        // The shown list comes second and overrides a stored false.
        if (o.contains("active")) out["active"] = o["active"];
        if (listed(shown, o.at("name"))) out["active"] = true;
        for (const auto& c : o.value("components", nlohmann::json::array())) {
            if (!kept.count(c.at("type"))) continue;
            // The source is const and stays as it was; the erasing below works on this copy.
            nlohmann::json copy = c;
            if (copy.at("type") == "Canvas") copy.erase("enabled");  // shown by the game
            if (copy.contains("fields")) {
                for (const char* binding : {"onClick", "onPress", "onRelease"}) {
                    copy["fields"].erase(binding);  // their targets are not loaded
                }
            }
            out["components"].push_back(copy);
        }
        // Children are kept even when none of their components were, so the nesting and the names
        // along each path stay as in the file.
        for (const auto& child : o.value("children", nlohmann::json::array())) {
            out["children"].push_back(strip(child));
        }
        return out;
    };
    nlohmann::json objects = nlohmann::json::array();
    for (const auto& o : scene.at("objects")) {
        // Only a root object that holds a Canvas itself starts a tree. A canvas further down is
        // reached through such a root and not on its own.
        bool canvas = false;
        for (const auto& c : o.value("components", nlohmann::json::array())) {
            canvas = canvas || c.at("type") == "Canvas";
        }
        if (canvas && !listed(hidden, o.value("name", ""))) objects.push_back(strip(o));
    }
    // Turned back into text because parseScene takes the scene as a string.
    return nlohmann::json{{"objects", objects}}.dump();
}

TEST_F(GlUiRendererTest, TheGamesInterfacesDrawEveryLabelInsideItsWidget) {
    // Has to come before buildScene, which makes components from the type names in the JSON.
    registerUiComponents(ComponentRegistry::global());
    const struct {
        const char* scene;
        std::vector<std::string> hidden;  // full-screen panels that would hide the rest
        std::vector<std::string> shown;   // panels the game shows when something happens
    } scenes[] = {{"ProvingGround", {}, {}}, {"Gameplay", {"Loading"}, {"BrokenMirror"}}};
    for (const auto& s : scenes) {
        // A fresh world for each scene, so that canvases of one do not show up in the picture of
        // the other.
        World world;
        PrefabLoader none = PrefabLoader::none();
        buildScene(world, parseScene(interfaceOf(s.scene, s.hidden, s.shown), s.scene, none));
        const UiFrame frame = collectUi(world, {800, 480});
        const RgbaImage shot = render(frame, {0.35f, 0.45f, 0.4f, 1});
        ASSERT_FALSE(shot.empty());
        // A scene with extra panels shown gets its own suffix: the files are
        // ProvingGround_interface.png and Gameplay_crashed_interface.png.
        const auto png =
            std::filesystem::path(::testing::TempDir()) /
            (std::string(s.scene) + (s.shown.empty() ? "" : "_crashed") + "_interface.png");
        EXPECT_EQ(writePng(png, shot), std::nullopt);
        std::cout << "interface of " << s.scene << ": " << png.string() << "\n";

        // Each label must change its own rectangle: the same frame without texts is the
        // reference (a label could otherwise pass on a background of its own colour).
        UiFrame bare = frame;
        // Works on a copy and leaves the order of the other items alone, so the two pictures can
        // differ only through the texts.
        std::erase_if(bare.items, [](const UiDrawItem& i) { return i.widget == UiWidget::Text; });
        const RgbaImage without = render(bare, {0.35f, 0.45f, 0.4f, 1});
        // The mean is rounded down, so a pixel counts as changed once its three channels differ by
        // at least 75 in total. Fainter glyph edges are ignored.
        auto differs = [&](int x, int y) { return distance(shot.at(x, y), without.at(x, y)) > 24; };
        int labels = 0;
        std::vector<UiRect> textRects;
        for (const UiDrawItem& item : frame.items) {
            // An empty text draws nothing by design and would fail the check on changed pixels.
            if (item.widget != UiWidget::Text || item.text.empty()) continue;
            ++labels;
            textRects.push_back(item.rect);
            const int changed = count(
                shot, [&](int x, int y) { return in(item.rect, x, y) && differs(x, y); },
                [](Rgba8) { return true; });
            // A low bar on purpose: even a single narrow character should change 8 pixels, while a
            // blank label changes none.
            EXPECT_GE(changed, 8) << s.scene << ": " << item.path << " \"" << item.text
                                  << "\" drew nothing";
        }
        // Has to follow the loop, because a pixel is stray only if it lies outside the rectangles
        // of all labels in the frame.
        const int stray = count(
            shot,
            [&](int x, int y) {
                return differs(x, y) && std::none_of(textRects.begin(), textRects.end(),
                                                     [&](const UiRect& r) { return in(r, x, y); });
            },
            [](Rgba8) { return true; });
        EXPECT_EQ(stray, 0) << s.scene << ": text drawn outside every label";
        // Without a label both checks above would pass on an empty interface.
        EXPECT_GT(labels, 0) << s.scene;
    }
}

}  // namespace
}  // namespace velmar
