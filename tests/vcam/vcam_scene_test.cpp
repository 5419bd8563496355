// Virtual cameras and the brain as a scene file sets them up: fields and references
// are read, and the last shot activated by the load is the one shown.
#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/render_components.h"
#include "platform/scene/scene_reader.h"
#include "platform/vcam/camera_brain.h"
#include "platform/vcam/vcam_components.h"
#include "platform/vcam/virtual_camera.h"

namespace velmar {
namespace {

// ChaseCamera has to stay after ZoneCamera: both start active, and the test expects the later one
// to win.
constexpr const char* kScene = R"({"objects": [
  {"name": "Car", "position": [0, 0, 30]},
  {"name": "MainCamera", "components": [
    {"type": "Camera"},
    {"type": "CameraBrain", "fields": {"defaultBlend": 2, "ignoreTimeScale": true}}]},
  {"name": "ZoneCamera", "position": [5, 3, 0], "components": [
    {"type": "VirtualCamera", "fields": {"blendInTime": 0.25}}]},
  {"name": "ChaseCamera", "position": [0, 4, 20], "components": [
    {"type": "VirtualCamera",
     "fields": {"lookAt": {"ref": "Car"}, "fieldOfView": 55}}]}
]})";

TEST(VcamScene, FieldsAreReadAndTheLastActivatedShotIsShown) {
    // The scene text names its component types by string, so both sets are registered before
    // anything is parsed or built.
    registerRenderComponents(ComponentRegistry::global());
    registerVcamComponents(ComponentRegistry::global());
    World world;
    PrefabLoader prefabs = PrefabLoader::fromTexts({}, LayerTable());
    buildScene(world, parseScene(kScene, "scenes/Cameras.json", prefabs));

    auto* brain = world.find("MainCamera")->getComponent<CameraBrain>();
    auto* zone = world.find("ZoneCamera")->getComponent<VirtualCamera>();
    auto* chase = world.find("ChaseCamera")->getComponent<VirtualCamera>();
    ASSERT_TRUE(brain && zone && chase);
    EXPECT_EQ(brain->defaultBlend(), 2);
    EXPECT_TRUE(brain->ignoreTimeScale());
    EXPECT_EQ(zone->blendInTime(), 0.25f);
    // ZoneCamera gives no fieldOfView, and 0 is how a shot reads when it sets none.
    EXPECT_EQ(zone->fieldOfView(), 0);
    EXPECT_EQ(chase->lookAt().get(), world.find("Car"));

    // One frame is enough despite the 2 second defaultBlend, because the first shot is cut to; a
    // blend would be only 1/120 of the way by now.
    world.runFrame(1.0 / 60);
    EXPECT_EQ(brain->shot(), chase);
    Transform& view = brain->transform();
    EXPECT_EQ(view.position(), Vec3(0, 4, 20));
    // From the shot at (0, 4, 20) to Car at (0, 0, 30) is (0, -4, 10); a dot product of 1 between
    // unit vectors means the view points exactly along it.
    EXPECT_NEAR(glm::dot(view.forward(), glm::normalize(Vec3(0, -4, 10))), 1, 1e-5f);
    EXPECT_EQ(world.find("MainCamera")->getComponent<Camera>()->fieldOfView(), 55);
}

}  // namespace
}  // namespace velmar
