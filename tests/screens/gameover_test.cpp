// The result screen: the win and lose presentations with their sounds and analytics,
// and the next level with its one-step unlock.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "crash/mode_links.h"
#include "platform/app/random.h"
#include "platform/audio/audio_source.h"
#include "screens/gameover.h"
#include "screens/screens_world.h"
#include "state/global_values.h"

namespace VelmarGame {
namespace {

using namespace screentest;
using velmar::GameObject;

// Builds a small result scene for each test, then compares what Gameover shows, plays, reports and
// stores with fixed expectations. Each test sets its global values after creating the ScreensWorld
// and before openResult wires the manager, because set-up reads the result from them. Set-up tests
// then run frames and look at the panels, the sound source and the report counters here. The Next
// tests call the manager directly and check the selected level and the stored unlock.
class FakeAdManager : public velmar::Behaviour, public AdManagerLink {
public:
    int starts = 0, wins = 0, fails = 0;
    void sendLevelStart() override { ++starts; }
    void sendLevelWin() override { ++wins; }
    void sendLevelFail() override { ++fails; }

protected:
    void awake() override { makeCurrent(*this); }
};

struct ResultScreen {
    Gameover* manager = nullptr;
    GameObject* win = nullptr;
    GameObject* lose = nullptr;
    velmar::AudioSource* src1 = nullptr;
    velmar::Handle<velmar::AudioClip> fail, complete;
};

// `soundFirst`: the source's object comes before the manager's in the scene, so it is
// live when the manager sets up; otherwise it comes alive after it.
ResultScreen openResult(ScreensWorld& s, bool soundFirst = true) {
    // The clips are made before the build scope opens. The scope then lasts until the return, so
    // every manager field is assigned before it closes.
    ResultScreen r;
    r.fail = s.clip("fail");
    r.complete = s.clip("complete");
    auto scope = s.build();
    // Exactly one of the two calls below runs, so the same source is created either before or
    // after the manager and only the order differs.
    auto source = [&] { r.src1 = s.object("ResultSound")->addComponent<velmar::AudioSource>(); };
    if (soundFirst) source();
    // Both panels start inactive, so a panel found active later was switched on by the manager.
    r.win = s.object("Win", nullptr, false);
    r.lose = s.object("Lose", nullptr, false);
    r.manager = s.object("Gameover")->addComponent<Gameover>();
    if (!soundFirst) source();
    r.manager->win = r.win;
    r.manager->Lose = r.lose;
    r.manager->src1 = r.src1;
    r.manager->fail = r.fail;
    r.manager->complete = r.complete;
    return r;
}

TEST(GameoverSetUp, ShowsTheResultPlaysItsSoundAndReportsIt) {
    // Four runs, each result with each creation order, and each with a world of its own so the
    // counters start at zero.
    for (bool won : {true, false}) {
        for (bool soundFirst : {true, false}) {
            SCOPED_TRACE(std::string(won ? "won" : "lost") + (soundFirst ? "" : ", sound later"));
            ScreensWorld s;
            GlobalValues::isWinner = won;
            // The ad link is created ahead of the result screen so that it can be current when the
            // manager sends its report.
            FakeAdManager* ads = s.object("Ads")->addComponent<FakeAdManager>();
            ResultScreen r = openResult(s, soundFirst);
            s.frames(1);
            EXPECT_EQ(r.win->activeSelf(), won);
            EXPECT_EQ(r.lose->activeSelf(), !won);
            EXPECT_EQ(r.src1->clip(), won ? r.complete : r.fail);
            EXPECT_TRUE(r.src1->isPlaying());
            // Exact counts catch both a report sent twice and one sent for the wrong result.
            EXPECT_EQ(ads->wins, won ? 1 : 0);
            EXPECT_EQ(ads->fails, won ? 0 : 1);
            EXPECT_EQ(ads->starts, 0);
            EXPECT_EQ(Gameover::Instance.get(), r.manager);
        }
    }
}

TEST(GameoverSetUp, WithoutAnAdManagerTheResultShowsWithoutAnalytics) {
    ScreensWorld s;
    GlobalValues::isWinner = true;
    ResultScreen r = openResult(s);
    s.frames(1);
    EXPECT_TRUE(r.win->activeSelf());
    EXPECT_TRUE(r.src1->isPlaying());
}

TEST(GameoverSetUp, PlayRestartsTheSourceWithTheGivenClip) {
    ScreensWorld s;
    GlobalValues::isWinner = true;
    ResultScreen r = openResult(s);
    // Ten frames move the playback time past zero. Without that, the zero expected after play()
    // would prove nothing.
    s.frames(10);
    ASSERT_GT(r.src1->time(), 0);
    // The source held the win clip until now, so the fail clip also shows that the clip was
    // swapped. No frame runs before the checks, as it would move the time on.
    r.manager->play(r.fail);
    EXPECT_EQ(r.src1->clip(), r.fail);
    EXPECT_TRUE(r.src1->isPlaying());
    EXPECT_EQ(r.src1->time(), 0);
}

TEST(GameoverNext, AdvancesTheLevelAndRaisesTheCrashUnlockOneStep) {
    struct Case {
        const char* what;
        int level;
        std::optional<int> stored;  // "TotalLvlUnlock"; none: absent
        int mode;
        int nextLevel;
        int storedAfter;
    };
    // The stored unlock rises by one only if the new level is above it. Level 5 becomes 6, which
    // is above 1, so 1 becomes 2; level 2 becomes 3, which is not above 7, so 7 stays.
    const Case cases[] = {
        {"a new level", 3, 3, GameModes::Crash, 4, 4},
        {"a replayed level", 2, 7, GameModes::Crash, 3, 7},
        {"first level, empty store", 0, std::nullopt, GameModes::Crash, 1, 1},
        {"one step, not a jump", 5, 1, GameModes::Crash, 6, 2},
        {"after a stunt level too", 3, 3, GameModes::Stunt, 4, 4},
        {"the default level", 1, std::nullopt, GameModes::Crash, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreensWorld s;
        GlobalValues::isWinner = true;
        GlobalValues::selectedMode = c.mode;
        GlobalValues::selectedLevel = c.level;
        // With no stored value the key stays absent and counts as 0: level 0 becomes 1, which is
        // above 0, so 1 is stored.
        if (c.stored) s.store->setInt("TotalLvlUnlock", *c.stored);
        ResultScreen r = openResult(s);
        r.manager->Next();
        EXPECT_EQ(GlobalValues::selectedLevel, c.nextLevel);
        EXPECT_EQ(s.store->getInt("TotalLvlUnlock"), c.storedAfter);
        EXPECT_FALSE(s.store->hasKey("TotalLvlUnlock1")) << "stunt progress is not touched";
        // Thirty frames give a delayed scene load the time to show up.
        s.frames(30);
        EXPECT_TRUE(s.loaded.empty()) << "Next loads nothing";
    }
}

// The second press works on the results of the first: level and unlock both go from 4 to 5, then
// from 5 to 6.
TEST(GameoverNext, PressedTwiceAdvancesTwice) {
    ScreensWorld s;
    GlobalValues::selectedLevel = 4;
    s.store->setInt("TotalLvlUnlock", 4);
    ResultScreen r = openResult(s);
    r.manager->Next();
    r.manager->Next();
    EXPECT_EQ(GlobalValues::selectedLevel, 6);
    EXPECT_EQ(s.store->getInt("TotalLvlUnlock"), 6);
}

TEST(GameoverNext, AfterTheLastLevelARandomLevelIsDrawn) {
    std::set<int> drawn;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        ScreensWorld s;
        GlobalValues::selectedLevel = 9;
        s.store->setInt("TotalLvlUnlock", 4);
        ResultScreen r = openResult(s);
        // Seeded after the screen is built and right before Next, so that random draws made during
        // set-up cannot shift the one compared below.
        velmar::random().seed(seed);
        r.manager->Next();
        const int level = GlobalValues::selectedLevel;
        velmar::Random same(seed);
        EXPECT_EQ(level, same.intInclusive(0, 9)) << "one draw of the game's random source";
        drawn.insert(level);
        // The one-step rule applies to the drawn level as well: drawing 8 raises the stored 4 to
        // 5, while drawing 3 leaves it at 4.
        EXPECT_EQ(s.store->getInt("TotalLvlUnlock"), level > 4 ? 5 : 4) << level;
    }
    // The set is ordered, so its first and last elements are the lowest and highest levels drawn;
    // both ends of the range must turn up within the forty seeds.
    EXPECT_EQ(*drawn.begin(), 0);
    EXPECT_EQ(*drawn.rbegin(), 9);
    EXPECT_GT(drawn.size(), 5u) << "drawn across the whole range";
}

}  // namespace
}  // namespace VelmarGame
