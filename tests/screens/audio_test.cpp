// The persistent music player: one copy across scene loads with the music playing on,
// the fixed volumes, and the click on interface buttons but not on the driving controls.
#include <gtest/gtest.h>

#include <functional>

#include "platform/audio/audio_source.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "screens/audio.h"
#include "screens/screens_world.h"

namespace VelmarGame {
namespace {

using namespace screentest;
using velmar::AudioSource;
using velmar::GameObject;
using VelmarUI::Audio;

struct Player {
    Audio* audio = nullptr;
    AudioSource* click = nullptr;
    AudioSource* music = nullptr;
};

// The player as the first scene holds it: its two sources on children of its object.
Player firstPlayer(ScreensWorld& s) {
    auto scope = s.build();
    Player p;
    GameObject* root = s.object("Music");
    p.audio = root->addComponent<Audio>();
    p.click = s.object("Click", root)->addComponent<AudioSource>();
    p.click->setClip(s.clip("click", 0.5));
    p.music = s.object("Track", root)->addComponent<AudioSource>();
    p.music->setClip(s.clip("theme", 30));
    p.music->setLoop(true);
    p.music->setPlayOnAwake(true);
    p.audio->clip = p.click;
    p.audio->music = p.music;
    return p;
}

TEST(MusicPlayer, KeepsTheFirstCopyAcrossSceneLoadsAndTheMusicPlaysOn) {
    ScreensWorld s;
    Player p = firstPlayer(s);
    s.frames(30);
    EXPECT_EQ(Audio::getinstence().get(), p.audio);
    EXPECT_FLOAT_EQ(p.click->volume(), 0.7f);
    EXPECT_FLOAT_EQ(p.music->volume(), 0.2f);
    ASSERT_TRUE(p.music->isPlaying());
    const double before = p.music->time();
    ASSERT_GT(before, 0);

    ASSERT_TRUE(s.scenes->loadNow("MusicMenu"));  // a scene with its own copy of the player
    s.frames(3);
    ASSERT_EQ(s.scene(), "MusicMenu");
    ASSERT_NE(s.world.find("MusicMenuScreen"), nullptr);
    auto players = s.world.findComponents<Audio>(true);
    ASSERT_EQ(players.size(), 1u) << "the later copy removed itself";
    EXPECT_EQ(players[0], p.audio);
    EXPECT_EQ(Audio::getinstence().get(), p.audio);
    EXPECT_TRUE(p.music->isPlaying());
    EXPECT_GT(p.music->time(), before) << "the music was not restarted";
    EXPECT_FLOAT_EQ(p.music->volume(), 0.2f);

    ASSERT_TRUE(s.scenes->loadNow("Menu"));
    s.frames(2);
    EXPECT_EQ(s.world.findComponents<Audio>(true).size(), 1u);
    EXPECT_TRUE(p.music->isPlaying());
}

class MusicClick : public ::testing::Test {
protected:
    void SetUp() override {
        player = firstPlayer(s);
        auto scope = s.build();
        GameObject* canvas = s.object("Canvas");
        canvas->setTag("UICanvas");
        GameObject* panel = s.object("Panel", canvas);
        play = button("Play", panel);
        GameObject* controls = s.object("Controller Buttons", canvas);
        accelerate = button("Accelerate", controls);
        GameObject* inner = s.object("Row", controls);
        nested = button("Brake", inner);
        GameObject* sign = s.object("Billboard");  // a root that is not an interface canvas
        billboard = button("Sign", sign);
        // Presses come in the input phase, as scripted and device input do.
        s.world.addHook(velmar::FramePhase::Input, [this](velmar::World&) {
            if (pending) pending();
            pending = nullptr;
        });
    }
    GameObject* button(const char* name, GameObject* parent) {
        GameObject* b = s.object(name, parent);
        b->addComponent<velmar::Button>();
        return b;
    }
    // One frame with a press on `target` (null: empty space), released a frame later.
    void pressFrame(GameObject* target) {
        pending = [target] { velmar::eventSystem().press(target); };
        s.frames(1);
        pending = [target] { velmar::eventSystem().release(target); };
        s.frames(1);
    }

    ScreensWorld s;
    Player player;
    GameObject* play = nullptr;
    GameObject* accelerate = nullptr;
    GameObject* nested = nullptr;
    GameObject* billboard = nullptr;
    std::function<void()> pending;
};

TEST_F(MusicClick, PlaysOnInterfaceButtonsOnly) {
    struct Case {
        const char* what;
        GameObject* target;  // null: a press on empty space
        bool clicks;
    };
    const Case cases[] = {
        {"a button under the interface canvas", play, true},
        {"a driving control", accelerate, false},
        {"deeper inside the driving controls", nested, true},
        {"a button under an untagged root", billboard, false},
        {"empty space", nullptr, false},
    };
    s.frames(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player.click->stop();
        pressFrame(c.target);
        EXPECT_EQ(player.click->isPlaying(), c.clicks);
    }
}

TEST_F(MusicClick, OnlyInTheFrameOfThePressAndEachPressRestartsTheClick) {
    s.frames(2);
    velmar::eventSystem().setSelected(play);  // selected, but no press this frame
    s.frames(3);
    EXPECT_FALSE(player.click->isPlaying());

    pressFrame(play);
    s.frames(5);
    ASSERT_TRUE(player.click->isPlaying());
    ASSERT_GT(player.click->time(), 0);
    pending = [this] { velmar::eventSystem().press(play); };
    s.frames(1);
    EXPECT_TRUE(player.click->isPlaying());
    EXPECT_EQ(player.click->time(), 0) << "the new press cut the last click";
}

}  // namespace
}  // namespace VelmarGame
