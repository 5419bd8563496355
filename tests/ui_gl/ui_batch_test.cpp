// Fill geometry, the vertex lists of a frame, and the pressed look of buttons.
#include "platform/ui/ui_batch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/app/log.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui_batch_fill.h"
#include "platform/ui/ui_batch_sprites.h"
#include "ui/ui_widget_fixture.h"
#include "ui_gl/ui_draw_test_support.h"

namespace velmar {
namespace {

// The edges are 40 and 240 across, 20 and 120 down.
constexpr UiRect kMeter{{40, 20}, {200, 100}};  // not square: angles are per quadrant

UiDrawItem filled(FillMethod method, FillOrigin origin, float amount, bool clockwise = true) {
    UiDrawItem item;
    item.rect = kMeter;
    item.imageType = ImageType::Filled;
    item.fillMethod = method;
    item.fillOrigin = origin;
    item.fillAmount = amount;
    item.fillClockwise = clockwise;
    return item;
}

// Where a point sits in the meter, as fractions (0..1 from the top-left, y down).
using Region = std::function<bool(float u, float v)>;

struct FillCase {
    const char* name;
    UiDrawItem item;
    Region shown;
};

TEST(FillGeometry, EachFillCoversExactlyItsPartOfTheRectangle) {
    using M = FillMethod;
    using O = FillOrigin;
    // Clockwise is as seen on screen with y down: from the right edge a quarter turn leads to the
    // bottom. Three quarters from the bottom pass the left, the top and the right, which leaves
    // the lower right quarter empty.
    const FillCase cases[] = {
        {"horizontal 0.5 from the left", filled(M::Horizontal, O::Left, 0.5f),
         [](float u, float) { return u < 0.5f; }},
        {"horizontal 0.25 from the right", filled(M::Horizontal, O::Right, 0.25f),
         [](float u, float) { return u > 0.75f; }},
        {"vertical 0.3 from the bottom", filled(M::Vertical, O::Bottom, 0.3f),
         [](float, float v) { return v > 0.7f; }},
        {"vertical 0.6 from the top", filled(M::Vertical, O::Top, 0.6f),
         [](float, float v) { return v < 0.6f; }},
        {"radial 0.25 from the right, clockwise", filled(M::Radial360, O::Right, 0.25f),
         [](float u, float v) { return u > 0.5f && v > 0.5f; }},
        {"radial 0.25 from the right, counter-clockwise",
         filled(M::Radial360, O::Right, 0.25f, false),
         [](float u, float v) { return u > 0.5f && v < 0.5f; }},
        {"radial 0.5 from the top, clockwise", filled(M::Radial360, O::Top, 0.5f),
         [](float u, float) { return u > 0.5f; }},
        {"radial 0.75 from the bottom, clockwise", filled(M::Radial360, O::Bottom, 0.75f),
         [](float u, float v) { return !(u > 0.5f && v > 0.5f); }},
        {"radial 0.125 from the left, clockwise", filled(M::Radial360, O::Left, 0.125f),
         // from the left edge up to the top-left corner's diagonal
         [](float u, float v) { return u < 0.5f && v < 0.5f && (0.5f - v) < (0.5f - u); }},
        {"fill of 0 shows nothing", filled(M::Radial360, O::Top, 0),
         [](float, float) { return false; }},
        {"fill of 1 shows everything", filled(M::Radial360, O::Top, 1),
         [](float, float) { return true; }},
        {"a fill that is not a number shows nothing", filled(M::Horizontal, O::Left, std::nanf("")),
         [](float, float) { return false; }},
    };
    // If the amount were honoured here, only a tenth would be covered, so the expected full
    // rectangle tells the two image types apart.
    UiDrawItem simple = filled(FillMethod::Horizontal, FillOrigin::Left, 0.1f);
    simple.imageType = ImageType::Simple;  // the fill only counts on filled images

    auto check = [](const char* name, const UiDrawItem& item, const Region& shown) {
        const std::vector<Vec2> triangles = fillTriangles(item);
        int wrong = 0;
        // A 40 x 40 grid of points off every region border (halves, quarters, diagonals).
        for (int i = 0; i < 40; ++i) {
            for (int j = 0; j < 40; ++j) {
                // The differing offsets keep points off the diagonals: u - v is (i - j + 0.2) /
                // 40, which is never 0, and u + v is (i + j + 0.8) / 40, which is never 1. The
                // halves and quarters fall between grid points as well.
                const float u = (float(i) + 0.5f) / 40, v = (float(j) + 0.3f) / 40;
                // For i and j of 0 the fractions 0.0125 and 0.0075 give the point (42.5, 20.75).
                const Vec2 p = kMeter.min + Vec2{u, v} * kMeter.size;
                // Counts errors both ways: points left bare that should be covered, and points
                // covered that should be bare.
                if (test::covered(triangles, p) != shown(u, v)) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << name;
        // One pixel beyond two opposite corners, where the grid has no points, so a shape reaching
        // past the rectangle there is noticed.
        EXPECT_FALSE(test::covered(triangles, kMeter.min - Vec2{1, 1})) << name;
        EXPECT_FALSE(test::covered(triangles, kMeter.max() + Vec2{1, 1})) << name;
    };
    for (const FillCase& c : cases) check(c.name, c.item, c.shown);
    check("a simple image is whole", simple, [](float, float) { return true; });
}

UiDrawItem plain(UiRect rect, Color color = {1, 1, 1, 1}) {
    UiDrawItem item;
    item.rect = rect;
    item.color = color;
    return item;
}

UiDrawItem label(UiRect rect, std::string text) {
    UiDrawItem item = plain(rect, {0, 0, 0, 1});
    item.widget = UiWidget::Text;
    item.text = std::move(text);
    item.fontPixels = 20;
    return item;
}

TEST(UiBatch, KeepsTheFrameOrderAndSharesCommandsBetweenLikeTextures) {
    UiFrame frame;
    frame.screenSize = {640, 360};
    UiDrawItem button = plain({{10, 10}, {200, 60}}, {0.2f, 0.5f, 0.2f, 1});
    button.button = true;
    UiDrawItem ring = plain({{300, 10}, {100, 100}});
    ring.sprite = "ring";
    // The two labels are neighbours and can share a command. If the invisible panel were drawn, it
    // would add a fourth command between the labels and the ring.
    frame.items = {button, label({{10, 10}, {200, 60}}, "Play"),
                   label({{10, 80}, {200, 60}}, "Quit"),
                   plain({{0, 0}, {640, 360}}, {0, 0, 0, 0}),  // invisible: left out
                   ring};
    UiBatch batch;
    buildUiBatch(frame, test::sharedFonts(), batch);

    // Stops the test on a wrong count, since the commands are indexed below.
    ASSERT_EQ(batch.commands.size(), 3u);
    EXPECT_EQ(batch.commands[0].texture.kind, UiTextureKind::None);
    // A rectangle is two triangles of three vertices, with no vertex shared between them.
    EXPECT_EQ(batch.commands[0].count, 6u);
    EXPECT_EQ(batch.commands[1].texture.kind, UiTextureKind::Glyphs);
    EXPECT_EQ(batch.commands[1].count, 8u * 6u) << "both labels, four glyphs each";
    EXPECT_EQ(batch.commands[2].texture,
              (UiTextureRef{UiTextureKind::Sprite, findUiSprite("ring")->id}));
    // The commands must divide the vertex list without gaps or overlaps: the button takes 0 to 5,
    // the 48 glyph vertices follow from 6, and the ring starts at 54.
    std::uint32_t next = 0;
    for (const UiDrawCommand& c : batch.commands) {
        EXPECT_EQ(c.first, next);
        next += c.count;
    }
    EXPECT_EQ(next, batch.vertices.size());

    // The button's corners are rounded, in proportion to it; the sprite has its own shape.
    EXPECT_GT(batch.vertices[0].radius, 0);
    EXPECT_LE(batch.vertices[0].radius, kMaxButtonRadius);
    // Half of the button's 200 x 60, in pixels.
    EXPECT_EQ(batch.vertices[0].halfSize, (Vec2{100, 30}));
    // The last vertex belongs to the ring, the last item of the frame. A negative radius marks a
    // shape without rounding.
    EXPECT_LT(batch.vertices.back().radius, 0);
    EXPECT_LT(cornerRadius(plain({{0, 0}, {50, 50}})), 0) << "a plain panel is square";
}

TEST(UiBatch, AnUnknownSpriteIsAPlainRectangleAndSaysSoOnce) {
    UiFrame frame;
    UiDrawItem odd = plain({{0, 0}, {10, 10}});
    odd.sprite = "no-such-sprite";
    frame.items = {odd, odd};
    // Has to exist before the first build, or the message would be logged before anything listens.
    log::Capture capture;
    UiBatch batch;
    buildUiBatch(frame, test::sharedFonts(), batch);
    // Building again into the same batch must replace its contents: two items give 12 vertices,
    // where appending would give 24.
    buildUiBatch(frame, test::sharedFonts(), batch);
    ASSERT_EQ(batch.commands.size(), 1u);
    EXPECT_EQ(batch.commands[0].texture.kind, UiTextureKind::None);
    EXPECT_EQ(batch.vertices.size(), 12u);
    // Four uses in all, two items in each of two builds, and a single message, so a bad name does
    // not fill the log frame after frame.
    EXPECT_EQ(capture.count("no-such-sprite"), 1);
}

TEST(ButtonLook, AHeldButtonDarkensAndALockedOneShowsOnlyItsDisabledTint) {
    // The event system is shared by the whole program, so a press left over from another test
    // would change the first colour below.
    resetEventSystem();
    World world;
    Canvas* canvas = test::makeCanvas(world, "Menu");
    Image* image = test::makeImage(world, "Play", &canvas->gameObject());
    image->setColor({1, 0.8f, 0.4f, 1});
    image->setDisabledColor({0.5f, 0.5f, 0.5f, 1});
    Button* button = image->gameObject().addComponent<Button>();
    // The frame is a temporary and the pointer from find leads into it. Returning the colour by
    // value copies it before the frame is destroyed.
    auto drawn = [&] {
        return collectUi(world, {1280, 720}).find("Menu/Play", UiWidget::Image)->color;
    };
    // Three quarters of the image's colour in each channel, with alpha kept: 0.8 becomes 0.6 and
    // 0.4 becomes 0.3.
    const Color pressed{0.75f, 0.6f, 0.3f, 1};

    EXPECT_EQ(drawn(), (Color{1, 0.8f, 0.4f, 1}));
    eventSystem().press(&image->gameObject());
    EXPECT_EQ(drawn(), pressed);
    button->setInteractable(false);  // locked while held: the locked look wins
    // The disabled tint multiplies the image's colour: 0.5 times 1, 0.8 and 0.4. With the pressed
    // factor on top, red would be 0.375.
    EXPECT_EQ(drawn(), (Color{0.5f, 0.4f, 0.2f, 1}));
    button->setInteractable(true);
    // Locking did not end the press, so the held look returns as soon as the button is unlocked,
    // without a second press.
    EXPECT_EQ(drawn(), pressed);
    eventSystem().release(&image->gameObject());
    EXPECT_EQ(drawn(), (Color{1, 0.8f, 0.4f, 1}));
    // Runs while the world still exists, so the event system holds nothing of this test's objects
    // when they are destroyed.
    resetEventSystem();
}

}  // namespace
}  // namespace velmar
