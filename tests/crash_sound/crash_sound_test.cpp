// The crash, heard. The crash scene "Gameplay" is played headless exactly as the program
// plays it, and after every frame the null back end's mixer is asked for that frame's
// worth of sound (1/60 s, as a device would take it), so the capture's clock is the
// game's own. What a player hears:
//   - the crash sound starts within 50 ms of the frame the car hits the hurdle;
//   - left and right differ where the car is off to one side of the view;
//   - nothing reaches full scale, however much plays at once;
// and what the game must not do: synthesise sounds nobody hears (a headless run mixes
// nothing, so renders nothing), or idle its engine below what a phone speaker plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ads/ads_components.h"
#include "crash/crash_components.h"
#include "crash/game_manager.h"
#include "crash/player.h"
#include "platform/app/random.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/clip_library.h"
#include "platform/audio/null_audio.h"
#include "platform/core/component_registry.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/contact_receiver.h"
#include "platform/render/material_library.h"
#include "platform/render/render_system.h"
#include "platform/runtime/component_types.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_registry.h"
#include "platform/vehicle/engine_sound.h"
#include "state/global_values.h"
#include "state/global_values_fields.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;

constexpr double kFrame = 1.0 / 60;
constexpr int kRate = 44100;
constexpr std::size_t kFrameSamples = kRate / 60;  // 735 stereo frames a game frame

const fs::path kContent = VELMAR_CONTENT_DIR;

// Rides on the car and notes every touch it takes: when (game and loop seconds) and how
// hard.
class TouchLog : public Behaviour, public ContactReceiver {
public:
    struct Touch {
        double game, loop;
        float speed;
    };
    std::vector<Touch> touches;
    void onCollisionEnter(const Collision& c) override {
        touches.push_back({time().gameTime(), time().realTime(), c.relativeSpeed});
    }
};

class CrashSound : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(materials().loadFile(kContent / "materials.json"), std::nullopt);
        registerPlatformComponents(ComponentRegistry::global());
        VelmarGame::registerCrashComponents(ComponentRegistry::global());
        VelmarPkg::registerAdsComponents(ComponentRegistry::global());  // the scene's ad hooks
    }
    void SetUp() override {
        ASSERT_EQ(audioClips().load(kContent / "sounds.json"), std::nullopt);
        ASSERT_EQ(registry_.load(), std::nullopt);
        ASSERT_EQ(world_.layers().load(kContent / "layers.json"), std::nullopt);
        resetInput();
        input().attach(world_);
        VelmarGame::resetGlobalValues();
        VelmarGame::GlobalValues::selectedMode = 0;
        VelmarGame::GlobalValues::selectedCar = 0;
        random().seed(Random::kDefaultSeed);
        RenderSystem::of(world_).setDrawing(false);  // headless, as the program runs
    }
    void TearDown() override {
        world_.unloadScene();
        resetInput();
        VelmarGame::resetGlobalValues();
    }

    void load(int level) {
        VelmarGame::GlobalValues::selectedLevel = level;
        ASSERT_EQ(manager_.loadFirst("Gameplay"), std::nullopt);
    }
    // One frame of the game, then (when listening) its sound, appended to the capture.
    void frame(bool listen = true) {
        world_.runFrame(kFrame);
        ++frames_;
        if (!listen) return;
        auto& audio = dynamic_cast<NullAudio&>(world_.extension<AudioSystem>().backend());
        std::size_t at = capture_.size();
        capture_.resize(at + 2 * kFrameSamples);
        audio.mix(capture_.data() + at, kFrameSamples);
    }
    double seconds() const { return static_cast<double>(frames_) * kFrame; }
    // Full throttle from the intro's end until `until` seconds; the loop time of the
    // frame the car first touched the hurdle, or -1.
    double driveIntoTheHurdle(double until, bool listen = true) {
        double impact = -1;
        while (seconds() < until) {
            if (seconds() >= 4.5) input().setKey("Up", true);
            const bool before = player() && player()->isPlayerCollided;
            frame(listen);
            if (!before && player() && player()->isPlayerCollided) impact = seconds() - kFrame;
        }
        return impact;
    }
    // The onset: the first 5 ms window that is well above what played in the 100 ms
    // before the impact frame (the engine, or the tail of a bump heard before), no
    // earlier than that frame and within 50 ms of it.
    void expectHeardOnTheImpactFrame(double impact) {
        const double before = rms(impact - 0.1, impact, 0);
        double onset = -1;
        for (double t = impact - 0.1; t < impact + 0.5 && onset < 0; t += 0.005) {
            if (rms(t, t + 0.005, 0) > 3 * before + 0.02) onset = t;
        }
        ASSERT_GE(onset, 0) << "no crash sound within half a second of the impact at " << impact;
        EXPECT_GE(onset, impact - 0.005) << "something loud before the impact";
        EXPECT_LE(onset, impact + 0.05) << "the crash is heard late";
    }
    VelmarGame::Player* player() {
        VelmarGame::GameManager* gm = VelmarGame::GameManager::Instance.get();
        return gm ? gm->currentPlayer.get() : nullptr;
    }

    // RMS of one channel (0 left, 1 right) over [from, to) seconds of the capture.
    double rms(double from, double to, int channel) const {
        auto a = static_cast<std::size_t>(std::max(0.0, from) * kRate);
        auto b = std::min(capture_.size() / 2, static_cast<std::size_t>(to * kRate));
        double sum = 0;
        for (std::size_t f = a; f < b; ++f)
            sum += capture_[2 * f + channel] * capture_[2 * f + channel];
        return b > a ? std::sqrt(sum / static_cast<double>(b - a)) : 0;
    }
    // RMS of left minus right over [from, to) seconds.
    double sideRms(double from, double to) const {
        auto a = static_cast<std::size_t>(std::max(0.0, from) * kRate);
        auto b = std::min(capture_.size() / 2, static_cast<std::size_t>(to * kRate));
        double sum = 0;
        for (std::size_t f = a; f < b; ++f) {
            double d = capture_[2 * f] - capture_[2 * f + 1];
            sum += d * d;
        }
        return b > a ? std::sqrt(sum / static_cast<double>(b - a)) : 0;
    }

    SceneRegistry registry_{kContent};
    World world_;
    SceneManager manager_{world_, registry_};
    std::vector<float> capture_;  // interleaved stereo, from loop time 0
    long long frames_ = 0;
};

TEST_F(CrashSound, TheImpactIsHeardAtOnceInStereoAndNothingClips) {
    load(2);  // the barrier: straight ahead at full throttle wrecks the car
    const double impact = driveIntoTheHurdle(15);
    ASSERT_GT(impact, 5) << "the car never hit the hurdle";
    expectHeardOnTheImpactFrame(impact);

    // Where the car stands to one side of the view the channels differ: the intro shots
    // film it from the front and the side (its engine sits under the bonnet, off the
    // shot's centre line), and the end shot stays put while the wreck flies past it.
    // Straight behind it, in the chase view, both channels hear it alike.
    for (double t = 0.2; t < 2.8; t += 0.1) EXPECT_GT(sideRms(t, t + 0.1), 0.003) << t;
    double passing = 0;
    for (double t = impact; t < impact + 3; t += 0.1)
        passing = std::max(passing, sideRms(t, t + 0.1));
    EXPECT_GT(passing, 0.01) << "the wreck passing the end shot";
    EXPECT_LT(sideRms(6, impact - 0.2), 1e-4) << "the chase view, straight behind the car";
    EXPECT_GT(rms(6, impact - 0.2, 0), 0.02) << "the engine is heard there";

    // The crash over the engine is turned down to the limiter's ceiling, never clipped.
    float peak = 0;
    for (float sample : capture_) peak = std::max(peak, std::fabs(sample));
    EXPECT_LT(peak, 1.0f);
    EXPECT_GT(peak, 0.5f) << "the crash is loud";
}

// Every kind of hurdle (the chain curtain, the barrier, the wall of blocks, the road
// blocks, the fan, the tyres) is heard on the frame the car first touches it, over
// the engine and below full scale.
TEST_F(CrashSound, EveryLevelsHurdleIsHeardOnTheFrameOfTheHit) {
    for (int level = 1; level <= 9; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        if (level > 1) {  // each level from its start, as a new player meets it
            world_.unloadScene();
            resetInput();
            input().attach(world_);
            VelmarGame::resetGlobalValues();
            VelmarGame::GlobalValues::selectedMode = 0;
            capture_.clear();
            frames_ = 0;
        }
        load(level);
        const double impact = driveIntoTheHurdle(20);
        ASSERT_GT(impact, 4.5) << "the car never hit the hurdle";
        expectHeardOnTheImpactFrame(impact);
        float peak = 0;
        for (float sample : capture_) peak = std::max(peak, std::fabs(sample));
        EXPECT_LT(peak, 1.0f);
    }
}

// The wreck rolls on after the hit, touching the road and the hurdle again and again at
// nearly the speed it still slides at (on the fan level, the arms keep striking it); the
// roll is heard as one crash, the rest left to the body's scrape.
// A crash sounds again only for a hit after a quiet moment (no touch for the cooldown)
// or one harder than the last crash heard in the run of touches it belongs to.
TEST_F(CrashSound, ARollingWreckIsHeardAsOneCrash) {
    load(6);
    ASSERT_NE(player(), nullptr);
    auto* log = player()->gameObject().addComponent<TouchLog>();
    const double quiet = player()->delayCrashSound;
    const double impact = driveIntoTheHurdle(16, false);
    ASSERT_GT(impact, 5) << "the car never hit the hurdle";
    auto& audio = dynamic_cast<NullAudio&>(world_.extension<AudioSystem>().backend());
    std::vector<double> crashes;
    for (const NullAudio::Record& r : audio.records()) {
        if (r.event == NullAudio::Event::Play && r.path == "Sounds/CrashSound" &&
            r.realTime > impact - 0.1 && r.realTime < impact + 5)
            crashes.push_back(r.realTime);
    }
    ASSERT_FALSE(crashes.empty()) << "the hit is heard";
    EXPECT_NEAR(crashes.front(), impact, 0.05);
    const auto& touches = log->touches;
    // The touch that sounded the crash heard at `loop` (the last one by that frame).
    auto soundedAt = [&](double loop) {
        auto it = std::find_if(touches.rbegin(), touches.rend(),
                               [&](const TouchLog::Touch& t) { return t.loop <= loop + 1e-6; });
        return it == touches.rend() ? nullptr : &*it;
    };
    std::size_t afterTheHit = 0;
    for (const auto& t : touches) afterTheHit += t.loop > impact + kFrame && t.loop < impact + 5;
    EXPECT_GT(afterTheHit, crashes.size()) << "the wreck's touches were not left to the scrape";
    for (std::size_t i = 1; i < crashes.size(); ++i) {
        SCOPED_TRACE(testing::Message()
                     << "the crash " << crashes[i] - impact << " s after the hit");
        const TouchLog::Touch* sounded = soundedAt(crashes[i]);
        const TouchLog::Touch* heard = soundedAt(crashes[i - 1]);
        ASSERT_TRUE(sounded && heard);
        // The run it belongs to reaches back over touches each within the cooldown of
        // the next; a crash heard in that run must have been softer.
        bool inRun = false, heardInRun = false;
        double reach = sounded->game;
        for (auto t = touches.rbegin(); t != touches.rend(); ++t) {
            if (t->game >= sounded->game - 1e-6) continue;
            if (reach - t->game > quiet + 1e-3) break;
            inRun = true;
            heardInRun = heardInRun || &*t == heard;
            reach = t->game;
        }
        if (inRun && heardInRun) {
            EXPECT_GT(sounded->speed, heard->speed) << "the roll booms again";
        }
    }
}

// A headless run mixes nothing, so it must not spend its start, or its attempt, making
// sounds: a whole crash attempt renders no clip at all.
TEST_F(CrashSound, AHeadlessAttemptRendersNoClip) {
    load(2);
    while (seconds() < 12) {
        if (seconds() >= 4.5) input().setKey("Up", true);
        frame(false);
    }
    ASSERT_TRUE(player() && player()->isPlayerCollided) << "the attempt played out";
    for (const std::string& name : audioClips().names())
        EXPECT_FALSE(audioClips().find(name)->rendered()) << name;
}

// A phone speaker plays little below a few hundred hertz, so the engine's note must
// sit above 100 Hz even at idle, with its harmonics above that: the engine clip's
// fundamental, at each car's idle pitch.
TEST_F(CrashSound, EveryCarIdlesAboveAHundredHertz) {
    load(2);
    auto* gm = VelmarGame::GameManager::Instance.get();
    ASSERT_NE(gm, nullptr);
    GameObject* cars = gm->cars.get();
    ASSERT_NE(cars, nullptr);
    ASSERT_GE(cars->childCount(), 4u);
    for (std::size_t c = 0; c < cars->childCount(); ++c) {
        GameObject* car = cars->child(c);
        SCOPED_TRACE(car->name());
        auto* engine = car->getComponent<EngineSound>();
        ASSERT_NE(engine, nullptr);
        AudioSource* source = engine->source.get();
        ASSERT_TRUE(source && source->clip());
        // The clip's period: the shortest lag at which it repeats itself.
        std::span<const float> s = source->clip()->samples();
        std::size_t period = 0;
        for (std::size_t lag = 20; lag < 2000 && period == 0; ++lag) {
            double same = 0, energy = 0;
            for (std::size_t i = 0; i + lag < s.size(); ++i) {
                same += s[i] * s[i + lag];
                energy += s[i] * s[i];
            }
            if (same > 0.98 * energy) period = lag;
        }
        ASSERT_GT(period, 0u);
        const double idleHz = static_cast<double>(kRate) / period * engine->idlePitch;
        EXPECT_GT(idleHz, 100) << "period " << period << " samples, idle pitch "
                               << engine->idlePitch;
    }
}

}  // namespace
}  // namespace velmar
