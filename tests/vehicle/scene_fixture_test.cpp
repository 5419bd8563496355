// A car read from a scene file: every CarController field comes through, the car
// drives, and a broken value is refused with a message that says what was expected.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/physics_components.h"
#include "platform/render/render_components.h"
#include "platform/scene/scene_json.h"
#include "platform/scene/scene_reader.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/vehicle_components.h"

namespace velmar {
namespace {

// Reads the whole scene file into a string. A file that can't be opened raises no error here:
// nothing is copied and the result is empty, so a caller has to check for that. The directory
// comes from a macro fixed at build time.
std::string fixture() {
    std::ifstream in(VELMAR_SOURCE_DIR "/tests/vehicle/fixtures/car_scene.json");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The registry is shared by the whole process and both tests call this, so a single run registers
// the same types twice. Each test still needs its own call to be able to run alone.
void registerTypes() {
    ComponentRegistry& r = ComponentRegistry::global();
    registerVehicleComponents(r);
    registerRenderComponents(r);
    registerPhysicsComponents(r);
}

// Parses the text first and builds objects in the world from the result. Nothing is caught here,
// so a SceneError reaches the test that asked for the load.
void load(World& world, const std::string& text) {
    PrefabLoader none = PrefabLoader::none();
    ParsedScene scene = parseScene(text, "car_scene.json", none);
    buildScene(world, scene);
}

TEST(CarSceneTest, FieldsComeFromTheFileAndTheCarDrives) {
    registerTypes();
    std::string text = fixture();
    ASSERT_FALSE(text.empty());
    // Input is process-wide, so keys left by an earlier test are cleared before this world is
    // attached to it.
    resetInput();
    World world;
    input().attach(world);
    load(world, text);
    auto* c = world.find("Car")->getComponent<CarController>();
    ASSERT_NE(c, nullptr);
    // These compare object identity, not just presence: two wheels swapped in the file would fail
    // here.
    EXPECT_EQ(c->frontLeftWheel.get(), world.find("Car/WheelFL"));
    EXPECT_EQ(c->frontRightWheel.get(), world.find("Car/WheelFR"));
    EXPECT_EQ(c->rearLeftWheel.get(), world.find("Car/WheelRL"));
    EXPECT_EQ(c->rearRightWheel.get(), world.find("Car/WheelRR"));
    EXPECT_EQ(c->body.get(), world.find("Car/Body")->getComponent<MeshFilter>());
    // Paired with the expected values by position, sixteen in each list. A failure prints just the
    // index, so 0 means wheelRadius and 15 means deformationRandomness. A new field needs its
    // value at the same place in both.
    const float numbers[] = {c->wheelRadius,
                             c->suspensionRestLength,
                             c->suspensionStiffness,
                             c->suspensionDamping,
                             c->suspensionCompression,
                             c->suspensionTravel,
                             c->tyreGrip,
                             c->rollInfluence,
                             c->engineForce,
                             c->brakeForce,
                             c->handbrakeForce,
                             c->topSpeed,
                             c->reverseTopSpeed,
                             c->maxSteeringAngle,
                             c->steeringSpeed,
                             c->deformationRandomness};
    const float expected[] = {0.35f, 0.25f, 24,   2.5f, 4, 0.4f, 9,   0.05f,
                              3000,  1800,  2800, 25,   6, 28,   120, 4};
    for (std::size_t i = 0; i < std::size(numbers); ++i)
        EXPECT_FLOAT_EQ(numbers[i], expected[i]) << i;
    EXPECT_EQ(c->driveWheels, DriveWheels::All);
    EXPECT_FLOAT_EQ(c->dent.radius, 0.5f);
    EXPECT_FLOAT_EQ(c->dent.depthPerSpeed, 0.02f);
    EXPECT_FLOAT_EQ(c->dent.maxDepth, 0.2f);
    EXPECT_FLOAT_EQ(c->dent.minImpactSpeed, 3);
    EXPECT_FLOAT_EQ(c->dent.scatter, 0.001f);

    // One simulated second without keys lets the car settle before it is driven. W then stays down
    // for 90 frames, or 1.5 seconds, by which time the car must exceed speed 2 and be past 1 on
    // the z axis.
    for (int i = 0; i < 60; ++i) world.runFrame(1.0 / 60);
    input().setKey("W", true);
    for (int i = 0; i < 90; ++i) world.runFrame(1.0 / 60);
    EXPECT_GT(c->forwardSpeed(), 2);
    EXPECT_GT(world.find("Car")->transform().position().z, 1);
    // Releases W and clears the shared input while the world still exists, so later tests start
    // without a held key.
    resetInput();
}

TEST(CarSceneTest, AnUnknownDriveIsRefusedWithWhatIsAllowed) {
    registerTypes();
    std::string text = fixture();
    const std::string good = R"("driveWheels": "all")";
    auto at = text.find(good);
    // The search text must match the fixture exactly, spacing included. Without this check a
    // reformatted fixture would give npos, and replace would throw out_of_range instead of
    // pointing at the cause.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, good.size(), R"("driveWheels": "sideways")");
    // Declared outside the try block so that it can still be inspected after the load has thrown.
    World world;
    try {
        load(world, text);
        // Reached only when the load did not throw; FAIL then ends the test at once.
        FAIL() << "loaded a car that drives sideways";
    } catch (const SceneError& e) {
        std::string message = e.what();
        EXPECT_NE(message.find("driveWheels"), std::string::npos) << message;
        // Pins the wording and order of the allowed names, so adding a drive kind changes this
        // text too.
        EXPECT_NE(message.find(R"(one of "front", "rear", "all")"), std::string::npos) << message;
    }
    EXPECT_EQ(world.find("Car"), nullptr);  // nothing half-built stays behind
}

}  // namespace
}  // namespace velmar
