// Which window calls a change of the game's display settings leads to.
#include "platform/window/display_settings.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmar {
namespace {

// DisplaySettings lists the target frame rate, the vertical sync count, the resolution and the
// sleep timeout. Most rows change one of them from start and name the calls that should follow;
// the splash row changes three together.
TEST(DisplaySettings, ChangesLeadToTheCallsTheyNeed) {
    const int never = AppServices::kSleepNever, system = AppServices::kSleepSystemSetting;
    const DisplaySettings start{-1, 1, ScreenResolution{1280, 720, false}, system};
    struct Case {
        const char* name;
        DisplaySettings applied;
        DisplaySettings wanted;
        // An empty optional means no call is needed, which differs from a value of 0: that one
        // asks for vertical sync to be turned off.
        std::optional<int> swapInterval;
        // Unlike its neighbours this is a bare flag. It tells that the target frame rate changed
        // but does not carry the new rate.
        bool framePeriod;
        std::optional<bool> fullscreen;
        std::optional<WindowSize> windowSize;
        // False keeps the screen saver away, true lets it come back, and empty leaves it alone.
        // Only crossing between never sleeping and some other timeout gives a value.
        std::optional<bool> screenSaver;
    };
    // Any change of resolution states the fullscreen mode again, even from one fullscreen size to
    // another. A window size comes along only when the wanted mode is windowed, and then even if
    // the size is the same, as when 1280 x 720 leaves fullscreen.
    const std::vector<Case> cases = {
        {"nothing changed", start, start, {}, false, {}, {}, {}},
        {"vertical sync off", start, {-1, 0, start.resolution, system}, 0, false, {}, {}, {}},
        {"frame rate 60", start, {60, 1, start.resolution, system}, {}, true, {}, {}, {}},
        {"never sleep keeps the screen saver away",
         start,
         {-1, 1, start.resolution, never},
         {},
         false,
         {},
         {},
         false},
        {"a timeout in seconds is the system's business again",
         {-1, 1, start.resolution, never},
         {-1, 1, start.resolution, 120},
         {},
         false,
         {},
         {},
         true},
        {"from one timeout to another: nothing to tell the desktop",
         {-1, 1, start.resolution, 60},
         {-1, 1, start.resolution, system},
         {},
         false,
         {},
         {},
         {}},
        {"the splash's setup: vsync off, 60 fps, 800 x 480 fullscreen",
         start,
         {60, 0, ScreenResolution{800, 480, true}, system},
         0,
         true,
         true,
         {},
         {}},
        {"a windowed resolution leaves fullscreen and sizes the window",
         {-1, 1, ScreenResolution{800, 480, true}, system},
         {-1, 1, ScreenResolution{1024, 600, false}, system},
         {},
         false,
         false,
         WindowSize{1024, 600},
         {}},
        {"fullscreen switched off at the same size",
         {-1, 1, ScreenResolution{1280, 720, true}, system},
         start,
         {},
         false,
         false,
         WindowSize{1280, 720},
         {}},
        {"another fullscreen size keeps the desktop fullscreen window",
         {-1, 1, ScreenResolution{800, 480, true}, system},
         {-1, 1, ScreenResolution{1280, 720, true}, system},
         {},
         false,
         true,
         {},
         {}},
    };
    for (const Case& c : cases) {
        // What is applied comes first and what is wanted second. The order matters: going from
        // start to never sleeping gives false, while leaving never sleeping gives true.
        DisplayChanges changes = displayChanges(c.applied, c.wanted);
        EXPECT_EQ(changes.swapInterval, c.swapInterval) << c.name;
        EXPECT_EQ(changes.framePeriod, c.framePeriod) << c.name;
        EXPECT_EQ(changes.fullscreen, c.fullscreen) << c.name;
        EXPECT_EQ(changes.windowSize, c.windowSize) << c.name;
        EXPECT_EQ(changes.screenSaver, c.screenSaver) << c.name;
        // An optional counts as true when it holds something, even 0 or false, so turning vertical
        // sync off is still a change. Differing settings can also need no call at all, as with the
        // two ordinary sleep timeouts.
        bool expectAny =
            c.swapInterval || c.framePeriod || c.fullscreen || c.windowSize || c.screenSaver;
        EXPECT_EQ(changes.any(), expectAny) << c.name;
    }
}

// The setters report whether they took the value. The asserts stop the test there, since comparing
// the settings after a refused value would say little.
TEST(DisplaySettings, ReadsWhatTheGameSetInTheServices) {
    AppServices services;
    ASSERT_TRUE(services.setTargetFrameRate(30));
    ASSERT_TRUE(services.setVSyncCount(2));
    ASSERT_TRUE(services.setResolution(800, 480, true));
    ASSERT_TRUE(services.setSleepTimeout(AppServices::kSleepNever));
    EXPECT_EQ(DisplaySettings::of(services),
              (DisplaySettings{30, 2, ScreenResolution{800, 480, true}, AppServices::kSleepNever}));
}

// A result of 0 means no pacing by timer. With a swap interval, vertical sync already gives the
// display rate divided by the interval, and a target is paced only when it is lower: at 60 Hz and
// interval 2 that rate is 30, so a target of 30 gives 0 and one of 20 gives 20.
TEST(DisplaySettings, PacedRateIsTheTargetOrTheDisplaysUnlessVerticalSyncPaces) {
    struct Case {
        int target, display, swapInterval;
        double paced;
    };
    // A target of -1 means none was set, and a display rate of 0 means it is unknown; with neither
    // to go by, 60 is used. The vector type is spelled out because a bare list of braced rows has
    // no type to deduce.
    for (const Case& c : std::vector<Case>{
             {30, 144, 0, 30},  // no vertical sync: the target
             {-1, 75, 0, 75},   // ... or the display's rate
             {-1, 0, 0, 60},    // ... which a display may not tell
             {-1, 60, 1, 0},    // vertical sync paces at the display's rate
             {60, 60, 1, 0},    // ... the target asks no less
             {144, 60, 1, 0},   // ... nor more, which vsync would not allow
             {30, 60, 1, 30},   // a target below it is paced
             {30, 60, 2, 0},    // two blanks a frame on 60 Hz is 30 already
             {20, 60, 2, 20},
         }) {
        // The three arguments are all plain integers, so swapping two would still compile. The
        // message names each with its unit to make a failing row easy to find.
        EXPECT_EQ(pacedFrameRate(c.target, c.display, c.swapInterval), c.paced)
            << c.target << " fps, " << c.display << " Hz, interval " << c.swapInterval;
    }
}

}  // namespace
}  // namespace velmar
