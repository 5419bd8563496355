// A full-screen overlay in the game window (an ad): while it shows it takes the presses
// (Esc, the pointer, the pad's back buttons) and the game gets none of them, only the
// releases, so a key held when the overlay came is not held for ever; once it has gone,
// the game gets everything again.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/screen_overlay.h"
#include "platform/window/window_session.h"
#include "window/program_launch.h"

namespace velmar {
namespace {

struct FakeOverlay : ScreenOverlay {
    bool on = false;
    int backs = 0;
    std::vector<Vec2> presses;
    bool showing() const override { return on; }
    UiFrame frame(Vec2 size) const override { return UiFrame{size, {}}; }
    void pointerPressed(Vec2 at, Vec2) override { presses.push_back(at); }
    void backPressed() override { ++backs; }
};

void pushKey(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&e);
}

void pushClick(int x, int y) {
    for (bool down : {true, false}) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
}

TEST(WindowOverlay, WhileItShowsItTakesThePressesAndTheGameOnlyTheReleases) {
    if (!test::haveDisplay()) GTEST_SKIP() << "no display to open the window on";
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    World world;
    resetInput();
    input().attach(world);
    WindowOptions options;
    options.width = 640;
    options.height = 360;
    std::string error;
    auto session = WindowSession::open(world, options, error);
    ASSERT_TRUE(session) << error;
    FakeOverlay overlay;
    session->setOverlay(&overlay);
    auto frame = [&] {
        ASSERT_TRUE(session->pumpEvents());
        session->beginFrame();
        world.runFrame(1.0 / 60);
        session->endFrame();
    };

    pushKey(SDLK_UP, true);  // held before the overlay comes
    frame();
    ASSERT_TRUE(input().key("Up"));

    overlay.on = true;
    pushKey(SDLK_ESCAPE, true);
    pushKey(SDLK_ESCAPE, false);
    pushKey(SDLK_SPACE, true);
    pushClick(100, 50);
    pushKey(SDLK_UP, false);
    frame();
    EXPECT_EQ(overlay.backs, 1);
    ASSERT_EQ(overlay.presses.size(), 1u);
    const Vec2 scale = session->window().pointerScale();
    EXPECT_EQ(overlay.presses[0], Vec2(100, 50) * scale) << "in drawable pixels";
    EXPECT_FALSE(input().keyDown("Escape"));
    EXPECT_FALSE(input().key("Space"));
    EXPECT_FALSE(input().pointerDown());
    EXPECT_FALSE(input().key("Up")) << "the release of a key held before still reached the game";

    overlay.on = false;
    pushKey(SDLK_ESCAPE, true);
    frame();
    EXPECT_TRUE(input().keyDown("Escape")) << "with the overlay gone the game hears Esc again";
    EXPECT_EQ(overlay.backs, 1);
    session->setOverlay(nullptr);
}

}  // namespace
}  // namespace velmar
