// Every crash level's hurdle met at full throttle, on the real level and the real car, in
// process: the crash scene loaded as the program loads it, the level's crash route
// (floored straight at the hurdle, nitro where the level has it) played into it at the
// program's loop times. The hurdle must be felt: within half a second of game time after
// the first touch the car has lost at least a third of the speed it came in with (or
// stopped), and it never ends up inside or beyond a hurdle piece that still stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/ads_components.h"
#include "crash/crash_components.h"
#include "crash/game_manager.h"
#include "crash/out_of_world.h"
#include "crash/player.h"
#include "garage/garage_components.h"
#include "platform/app/random.h"
#include "platform/audio/clip_library.h"
#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/physics/collider.h"
#include "platform/physics/contact_receiver.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material_library.h"
#include "platform/render/render_system.h"
#include "platform/runtime/component_types.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_registry.h"
#include "platform/ui/event_system.h"
#include "screens/screen_components.h"
#include "state/global_values.h"
#include "state/global_values_fields.h"
#include "crash_play/crash_run.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;

constexpr double kFrame = 1.0 / 60;
constexpr double kFeltWithin = 0.5;  // game seconds after the first touch
constexpr double kApproach = 0.1;    // game seconds before the touch the car comes in over
constexpr double kLimit = 30;        // game seconds: the route reaches its hurdle before
constexpr double kSettle = 3;        // game seconds after the first touch: the wreck is at rest
constexpr float kStanding = 0.3f;    // m: a piece moved less than this still stands
constexpr float kStandingTurn = 20;  // degrees: nor turned by more than this
constexpr float kGraze = 0.1f;       // m: a hanging piece brushed aside is no pass-through

const SceneRegistry& content() {
    static const std::unique_ptr<SceneRegistry> registry = [] {
        const fs::path dir = VELMAR_CONTENT_DIR;
        EXPECT_FALSE(materials().loadFile(dir / "materials.json"));
        EXPECT_FALSE(audioClips().load(dir / "sounds.json"));
        registerPlatformComponents(ComponentRegistry::global());
        VelmarGame::registerCrashComponents(ComponentRegistry::global());
        VelmarGame::registerScreenComponents(ComponentRegistry::global());
        VelmarGame::registerGarageComponents(ComponentRegistry::global());
        VelmarPkg::registerAdsComponents(ComponentRegistry::global());
        auto r = std::make_unique<SceneRegistry>(dir);
        auto err = r->load();
        EXPECT_FALSE(err) << *err;
        return r;
    }();
    return *registry;
}

// Rides on the car and notes the first touch of the level's hurdle: anything under its
// "Hurdles" holder, or on the hurdles' layer.
class HurdleTouch : public Behaviour, public ContactReceiver {
public:
    void onCollisionEnter(const Collision& c) override {
        if (touchedAt || !c.gameObject) return;
        bool hurdle = world().layers().nameOf(c.gameObject->layer()) == "Hurdles" ||
                      (holder && c.gameObject->isDescendantOf(*holder));
        if (hurdle) touchedAt = time().gameTime();
    }
    Handle<GameObject> holder;
    std::optional<double> touchedAt;
};

struct Piece {
    GameObject* object;
    Vec3 start;
    Quat turn;
    // Half its width across `side`, from its box (a piece of another shape: half a metre).
    float halfWidth(Vec3 side) const {
        const auto* box = object->getComponent<BoxCollider>();
        if (!box) return 0.5f;
        const Transform& t = object->transform();
        Vec3 size = box->size() * t.lossyScale();
        float half = 0;
        for (int i = 0; i < 3; ++i) {
            Vec3 axis = t.rotation() * Vec3(i == 0, i == 1, i == 2);
            half += std::abs(glm::dot(axis, side)) * size[i] / 2;
        }
        return half;
    }
    // Still where it stood and as it stood.
    bool standing() const {
        const Transform& t = object->transform();
        float turned = glm::degrees(glm::angle(glm::inverse(turn) * t.rotation()));
        return glm::length(t.position() - start) < kStanding &&
               std::min(turned, 360 - turned) < kStandingTurn;
    }
};

// Half the width of the car's widest box whose heights overlap low..high (world
// heights, the car upright), or 0 when none does.
float carReach(const GameObject& car, float low, float high) {
    const float y = car.transform().position().y;
    float reach = 0;
    for (const BoxCollider* box : car.getComponents<BoxCollider>()) {
        float bottom = y + box->center().y - box->size().y / 2;
        float top = y + box->center().y + box->size().y / 2;
        if (top >= low && bottom <= high) reach = std::max(reach, box->size().x / 2);
    }
    return reach;
}

// Every object under the level's "Hurdles" holder that has a collider of its own, where
// it stood at the start.
void collectPieces(GameObject& o, std::vector<Piece>& out) {
    if (o.getComponent<Collider>() && o.activeInHierarchy()) {
        out.push_back({&o, o.transform().position(), o.transform().rotation()});
    }
    for (std::size_t i = 0; GameObject* child = o.child(i); ++i) collectPieces(*child, out);
}

// The crash scene on a level with one of its routes, loaded and played as the headless
// program plays it, and the car the level set up.
class CrashLevelRun {
public:
    CrashLevelRun() = default;
    CrashLevelRun(const CrashLevelRun&) = delete;
    CrashLevelRun& operator=(const CrashLevelRun&) = delete;
    ~CrashLevelRun() {
        world.unloadScene();
        script.reset();
        scenes.reset();
    }

    // Fails the test (fatally) when the scene, the route or the car is not there.
    void open(int level, const std::string& route) {
        const SceneRegistry& registry = content();
        ASSERT_FALSE(world.layers().load(registry.contentDir() / "layers.json"));
        resetInput();
        input().attach(world);
        VelmarGame::resetGlobalValues();
        VelmarGame::GlobalValues::selectedMode = 0;
        VelmarGame::GlobalValues::selectedLevel = level;
        VelmarGame::GlobalValues::selectedCar = 0;
        random().seed(Random::kDefaultSeed);
        RenderSystem::of(world).setDrawing(false);

        auto parsed = InputScript::load(
            (test::kCrashInputs / ("level" + std::to_string(level) + "_" + route + ".input"))
                .string());
        ASSERT_TRUE(parsed.ok()) << parsed.message();
        script = std::make_unique<InputScript>(std::move(*parsed.script));
        script->attach(world, input(), eventSystem(),
                       [this](const std::string& err) { scriptError = err; });
        scenes = std::make_unique<SceneManager>(world, registry);
        scenes->setWaitForBackgroundLoads(true);
        auto err = scenes->loadFirst("Gameplay");
        ASSERT_FALSE(err) << *err;
        frame();

        for (GameObject* root : world.roots()) {
            if (root->name() == "Levels") lvl = root->child(static_cast<std::size_t>(level));
            if (root->name() != "Cars") continue;
            for (std::size_t i = 0; GameObject* c = root->child(i); ++i) {
                if (c->activeSelf()) car = c;
            }
        }
        ASSERT_NE(lvl, nullptr);
        ASSERT_NE(car, nullptr);
        body = Handle<Rigidbody>(car->getComponent<Rigidbody>());
        ASSERT_TRUE(body);
    }

    void frame() {
        world.runFrame(kFrame);
        ASSERT_FALSE(scriptError) << *scriptError;
    }
    double now() { return world.time().gameTime(); }

    World world;
    std::unique_ptr<SceneManager> scenes;
    std::unique_ptr<InputScript> script;
    std::optional<std::string> scriptError;
    GameObject* lvl = nullptr;
    GameObject* car = nullptr;
    Handle<Rigidbody> body;
};

class HurdleImpactTest : public ::testing::TestWithParam<int> {};

TEST_P(HurdleImpactTest, FullThrottleLosesSpeedAndStaysShortOfTheStandingHurdle) {
    const int level = GetParam();
    CrashLevelRun run;
    ASSERT_NO_FATAL_FAILURE(run.open(level, "crash"));
    World& world = run.world;
    GameObject* car = run.car;
    Handle<Rigidbody>& carBody = run.body;
    Rigidbody* body = carBody.get();

    std::vector<Piece> pieces;
    HurdleTouch* touch = nullptr;
    GameObject* hurdles = run.lvl->findChild("Hurdles");
    ASSERT_NE(hurdles, nullptr);
    collectPieces(*hurdles, pieces);
    touch = car->addComponent<HurdleTouch>();
    touch->holder = Handle<GameObject>(hurdles);
    ASSERT_FALSE(pieces.empty());

    // The speed it came in with: the fastest of the last frames before the touch was
    // reported (a contact may stop the car within the step that reports it).
    std::vector<std::pair<double, Vec3>> approach;
    while (!touch->touchedAt && world.time().gameTime() < kLimit) {
        approach.emplace_back(world.time().gameTime(), body->velocity());
        ASSERT_NO_FATAL_FAILURE(run.frame());
        ASSERT_TRUE(carBody) << "the scene ended before the car met the hurdle";
    }
    ASSERT_TRUE(touch->touchedAt) << "the crash route never touched the hurdle";
    const double touchedAt = *touch->touchedAt;
    Vec3 before{0};
    for (const auto& [t, v] : approach) {
        if (t >= touchedAt - kApproach && glm::length(v) > glm::length(before)) before = v;
    }
    const float speed = glm::length(before);
    ASSERT_GT(speed, 15.0f) << "the route came in too slowly to tell";

    // Until the wreck is at rest: the least speed in the first half second, and the car
    // never going through a piece that still stands where it stood (a hole knocked in a
    // wall may be driven through).
    float lowest = speed;
    const Vec3 ahead = glm::normalize(Vec3(before.x, 0, before.z));
    const Vec3 side(ahead.z, 0, -ahead.x);
    Vec3 was = car->transform().position();
    while (world.time().gameTime() < touchedAt + kSettle) {
        ASSERT_NO_FATAL_FAILURE(run.frame());
        ASSERT_TRUE(carBody);
        if (world.time().gameTime() <= touchedAt + kFeltWithin) {
            lowest = std::min(lowest, glm::length(body->velocity()));
        }
        const Vec3 at = car->transform().position();
        for (const Piece& p : pieces) {
            if (!p.standing()) continue;
            const Vec3 where = p.object->transform().position();
            // Only what stands in the way of the car's boxes (its body, its cabin): not a
            // beam it passes under, nor a block above its bonnet beside the cabin.
            float high = p.halfWidth(Vec3(0, 1, 0));
            float reach = carReach(*run.car, where.y - high, where.y + high);
            if (reach <= 0) continue;
            float from = glm::dot(was - where, ahead), to = glm::dot(at - where, ahead);
            if (!(from <= 0 && to > 0)) continue;
            Vec3 crossing = glm::mix(was, at, -from / (to - from));
            float aside = std::abs(glm::dot(crossing - where, side));
            EXPECT_GE(aside, reach + p.halfWidth(side) - kGraze)
                << "the car went through " << p.object->path() << ", which still stands";
        }
        was = at;
    }
    EXPECT_LE(lowest, speed * (2.0f / 3.0f))
        << speed * 3.6f << " km/h before, " << lowest * 3.6f << " km/h at the least after";
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, HurdleImpactTest,
                         ::testing::ValuesIn(test::crashLevelsOnDisk()),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace velmar

namespace velmar {
namespace {

// A car driven off the edge of the ground (put beside the level while it drives, its
// speed kept) ends the attempt as a loss within 3 s, with the slow motion and the closing
// panel a wreck gets; until then the level plays on.
TEST(OutOfWorldTest, DrivingOffTheGroundEndsTheAttemptWithinThreeSeconds) {
    CrashLevelRun run;
    ASSERT_NO_FATAL_FAILURE(run.open(2, "crash"));
    while (run.now() < 6) ASSERT_NO_FATAL_FAILURE(run.frame());
    auto* gm = VelmarGame::GameManager::Instance.get();
    ASSERT_NE(gm, nullptr);
    ASSERT_FALSE(gm->isGameFinish);
    ASSERT_GT(glm::length(run.body->velocity()), 5.0f) << "the route is not driving yet";

    // Off the side of the ground, a little above it, driving on.
    Transform& car = run.car->transform();
    car.setPosition(car.position() + Vec3(200, 0.5f, 0));
    const double leftAt = run.now();
    while (!gm->isGameFinish && run.now() < leftAt + 5) ASSERT_NO_FATAL_FAILURE(run.frame());
    EXPECT_TRUE(gm->isGameFinish) << "the attempt went on with the car falling";
    EXPECT_LE(run.now() - leftAt, 3.0);
    EXPECT_TRUE(gm->isPlayerHit) << "a fall is a loss";
    EXPECT_EQ(VelmarGame::GlobalValues::hitCount, 1);
}

// Jumps are no fall: the level's winning route flies off its ramp and lands, and wins.
TEST(OutOfWorldTest, AJumpThatLandsIsNoFall) {
    CrashLevelRun run;
    ASSERT_NO_FATAL_FAILURE(run.open(2, "win"));
    auto* guard = run.car->getComponent<VelmarGame::OutOfWorld>();
    ASSERT_NE(guard, nullptr) << "the car has no fall guard";
    auto* gm = VelmarGame::GameManager::Instance.get();
    ASSERT_NE(gm, nullptr);
    while (!gm->isGameFinish && run.now() < 30) ASSERT_NO_FATAL_FAILURE(run.frame());
    EXPECT_FALSE(guard->fell());
    EXPECT_FALSE(gm->isPlayerHit);
}

}  // namespace
}  // namespace velmar
