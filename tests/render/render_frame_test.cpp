// The frame the back end is handed: what is drawn and what is not, cameras with their
// field of view and motion blur, poses given by DrawPoses, fog, and back-end switching.
#include "platform/render/render_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/draw_poses.h"
#include "platform/render/fog_settings.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/motion_blur.h"
#include "platform/render/particle_effect.h"
#include "render/render_test_util.h"

namespace velmar {
namespace {

using rendertest::runFrame;

// Steps a small world frame by frame and checks the RenderFrame that comes out: its draws, camera
// views, fog and number. The helpers build objects with a filter and a renderer, and find draw
// items again by object id. A test changes the world first and then calls runFrame, which advances
// 1/60 s and returns the null renderer's last frame by reference, so values compared across frames
// are copied out before the next run. Frames reach that renderer while no other back end is set;
// the last test swaps in a recording one and has to step the world directly.
GameObject* drawnObject(World& world, const std::string& name, GameObject* parent = nullptr) {
    GameObject* o = world.createObject(name, parent);
    o->addComponent<MeshFilter>();
    o->addComponent<MeshRenderer>();
    return o;
}

// Turns each item's object id back into a GameObject and collects names, skipping ids that no
// longer resolve. The set drops order and duplicates, so this shows who is drawn but not how often
// or in what sequence.
std::set<std::string> drawnNames(const RenderFrame& frame) {
    std::set<std::string> names;
    for (const DrawItem& d : frame.draws) {
        auto* o = static_cast<GameObject*>(resolveObject(d.object));
        if (o) names.insert(o->name());
    }
    return names;
}

// Finds the first item whose id matches and returns a reference into frame.draws, valid only as
// long as that frame is.
const DrawItem& itemFor(const RenderFrame& frame, const GameObject* object) {
    for (const DrawItem& d : frame.draws) {
        if (d.object == object->id()) return d;
    }
    // A fatal assertion returns void and cannot be used in a function with a result. This one
    // records the failure and goes on, and the static empty item gives the caller something valid
    // to read.
    ADD_FAILURE() << object->name() << " is not drawn";
    static const DrawItem none;
    return none;
}

// Compares per component with a small tolerance, since rotations and matrix products leave
// rounding errors that exact equality would reject.
void expectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(RenderFrameTest, OnlyEnabledRenderersOnActiveObjectsWithAMeshAreDrawn) {
    World world;
    drawnObject(world, "Shown");
    drawnObject(world, "Disabled")->getComponent<MeshRenderer>()->setEnabled(false);
    drawnObject(world, "Inactive")->setActive(false);
    // The parent has no filter or renderer, so its own name cannot turn up in either set. It is
    // here to pass its inactive state down to the child.
    GameObject* parent = world.createObject("HiddenParent");
    drawnObject(world, "UnderInactive", parent);
    parent->setActive(false);
    world.createObject("NoFilter")->addComponent<MeshRenderer>();
    GameObject* gone = drawnObject(world, "Destroyed");

    EXPECT_EQ(drawnNames(runFrame(world)), (std::set<std::string>{"Shown", "Destroyed"}));

    // Destruction is deferred, so one whole frame has to run before the object is gone. "Inactive"
    // is left as it was and is therefore missing from the second set too.
    world.destroy(gone);
    parent->setActive(true);
    world.find("Disabled")->getComponent<MeshRenderer>()->setEnabled(true);
    world.find("NoFilter")->addComponent<MeshFilter>();
    runFrame(world);  // the destruction happens at the end of this one
    EXPECT_EQ(drawnNames(runFrame(world)),
              (std::set<std::string>{"Shown", "Disabled", "UnderInactive", "NoFilter"}));
    // Three runs so far: one for the first check, one to complete the destruction and one for the
    // second check.
    EXPECT_EQ(RenderSystem::of(world).nullRenderer().frameCount(), 3u);
}

// A headless run collects no frames; what it destroys must still leave the system, or
// every scene load would leave its renderers behind for good.
TEST(RenderFrameTest, DestroyedComponentsLeaveTheSystemWithoutAFrameDrawn) {
    World world;
    RenderSystem& system = RenderSystem::of(world);
    system.setDrawing(false);
    std::vector<GameObject*> objects;
    for (int i = 0; i < 40; ++i) {
        GameObject* o = drawnObject(world, "O" + std::to_string(i));
        if (i % 4 == 0) o->addComponent<Camera>();
        if (i % 5 == 0) o->addComponent<ParticleEffect>();
        objects.push_back(o);
    }
    EXPECT_EQ(system.trackedCount(), 40u + 10u + 8u);

    world.destroy(objects[0]);                                    // the first
    world.destroy(objects[17]);                                   // one in the middle
    world.destroy(objects[20]->getComponent<ParticleEffect>());  // a component alone
    world.runFrame(1.0 / 60);
    EXPECT_EQ(system.trackedCount(), 58u - 3u - 1u - 1u);

    world.unloadScene();
    EXPECT_EQ(system.trackedCount(), 0u);
    EXPECT_EQ(system.nullRenderer().frameCount(), 0u);

    // Drawing again, only what lives now is collected, in the order it was added.
    system.setDrawing(true);
    drawnObject(world, "A");
    world.destroyImmediate(drawnObject(world, "B"));
    drawnObject(world, "C");
    const RenderFrame& frame = runFrame(world);
    ASSERT_EQ(frame.draws.size(), 2u);
    EXPECT_EQ(frame.draws[0].object, world.find("A")->id());
    EXPECT_EQ(frame.draws[1].object, world.find("C")->id());
}

TEST(RenderFrameTest, ADrawItemCarriesTheMeshItsVersionTheMatrixAndTheLayer) {
    World world;
    GameObject* car = drawnObject(world, "Car");
    car->setLayer(6);
    car->transform().setLocalPosition({1, 2, 3});
    car->transform().setLocalScale({2, 2, 2});
    MeshFilter* filter = car->getComponent<MeshFilter>();

    // Copied rather than bound by reference, because the values are compared after another frame
    // has replaced this one.
    DrawItem first = itemFor(runFrame(world), car);
    EXPECT_EQ(first.mesh, &filter->mesh());
    EXPECT_EQ(first.layer, 6);
    EXPECT_TRUE(first.castShadows);
    EXPECT_EQ(first.material.name, "");  // no material: plain white
    EXPECT_EQ(first.material.color, Color{});
    // Scale applies before translation: x = 0.5 * 2 + 1 = 2, while y and z are just the position.
    expectNear(Vec3(first.world * Vec4(0.5f, 0, 0, 1)), {2, 2, 3});

    // A dent: the object's own copy, with a new version for the back end to reload.
    filter->editableMesh().vertices[0] += Vec3(0, -0.1f, 0);
    // Writing to the vertices does not announce itself; touch() after the edit is what the version
    // check below relies on.
    filter->touch();
    DrawItem dented = itemFor(runFrame(world), car);
    EXPECT_EQ(dented.mesh, &filter->mesh());
    // Only the addresses are compared. Asking for an editable mesh moved the filter off the mesh
    // it drew before, so an edit here does not reach other users of that one.
    EXPECT_NE(dented.mesh, first.mesh);
    EXPECT_GT(dented.meshVersion, first.meshVersion);
}

// Main is created first but has the greater depth, so finding Overlay (-1) at index 0 and Main (5)
// at index 1 proves sorting by depth rather than by creation. The disabled camera adds no view.
TEST(RenderFrameTest, CamerasComeInDepthOrderWithFieldOfViewAndMotionBlur) {
    World world;
    GameObject* main = world.createObject("Main");
    main->transform().setLocalPosition({0, 2, -10});
    main->transform().setLocalEulerAngles({0, 90, 0});
    Camera* mainCam = main->addComponent<Camera>();
    mainCam->setDepth(5);
    MotionBlur* blur = main->addComponent<MotionBlur>();
    // A blur component that is present but disabled must leave the view's motionBlur flag false.
    blur->setEnabled(false);
    GameObject* overlay = world.createObject("Overlay");
    overlay->addComponent<Camera>()->setDepth(-1);
    world.createObject("Off")->addComponent<Camera>()->setEnabled(false);

    const RenderFrame& frame = runFrame(world);
    ASSERT_EQ(frame.cameras.size(), 2u);
    EXPECT_EQ(frame.cameras[0].camera, overlay->getComponent<Camera>()->id());
    const CameraView& view = frame.cameras[1];
    EXPECT_EQ(view.camera, mainCam->id());
    EXPECT_FLOAT_EQ(view.fieldOfView, 60);
    EXPECT_FALSE(view.motionBlur);
    expectNear(view.position, {0, 2, -10});
    // Camera space looks along +Z: a point ahead of the camera (its +Z is world +X).
    expectNear(Vec3(view.view * Vec4(5, 2, -10, 1)), {0, 0, 5});

    // A nitro burst: a wider view and blur, seen in the next frame.
    mainCam->setFieldOfView(75);
    blur->setAmount(0.8f);
    blur->setEnabled(true);
    // Index 1 is still Main because the depths have not changed. The earlier view belongs to the
    // previous frame and is not read after this run.
    const CameraView& nitro = runFrame(world).cameras[1];
    EXPECT_FLOAT_EQ(nitro.fieldOfView, 75);
    EXPECT_TRUE(nitro.motionBlur);
    EXPECT_FLOAT_EQ(nitro.motionBlurAmount, 0.8f);

    mainCam->setFieldOfView(400);
    // The setter clamps at once, so the limit can be read back without running a frame.
    EXPECT_FLOAT_EQ(mainCam->fieldOfView(), Camera::kMaxFieldOfView);
    mainCam->setEnabled(false);
    EXPECT_EQ(runFrame(world).cameras.size(), 1u);
}

// Values no projection allows are refused in a scene file; set by code, they are drawn
// within what a projection allows.
TEST(RenderFrameTest, SceneCameraValuesAreDrawnWithinWhatAProjectionAllows) {
    struct Refused {
        const char* fields;
        const char* error;
    };
    const Refused refused[] = {
        {R"({"fieldOfView": 0})", "fields/fieldOfView: expected a number from 1 to 179, not 0"},
        {R"({"nearClip": -1})", "fields/nearClip: expected a number from 0.001 to 100000, not -1"},
        {R"({"farClip": -1})", "fields/farClip: expected a number from 0.01 to 10000000, not -1"},
    };
    for (const Refused& r : refused) {
        World world;
        std::string scene = R"({"objects": [{"name": "Cam", "components": [{"type": "Camera", "fields": )" +
                            std::string(r.fields) + "}]}]}";
        EXPECT_EQ(rendertest::loadScene(world, scene),
                  std::string("scenes/Test.json: at /objects/0/components/0/") + r.error);
    }
    World blurred;
    EXPECT_EQ(rendertest::loadScene(blurred, R"({"objects": [{"name": "Cam", "components": [
        {"type": "Camera"}, {"type": "MotionBlur", "fields": {"amount": 7}}]}]})"),
              "scenes/Test.json: at /objects/0/components/1/fields/amount: expected a number "
              "from 0 to 1, not 7");

    World world;
    ASSERT_EQ(rendertest::loadScene(world, R"({"objects": [{"name": "Cam", "components": [
        {"type": "Camera", "fields": {"clearColor": "#102030", "cullingMask": 3}},
        {"type": "MotionBlur"}]}]})"),
              "");
    Camera* camera = world.find("Cam")->getComponent<Camera>();
    camera->setFieldOfView(0);
    camera->setClipPlanes(-1, -5);
    world.find("Cam")->getComponent<MotionBlur>()->setAmount(7);
    const CameraView& view = runFrame(world).cameras.at(0);
    EXPECT_FLOAT_EQ(view.fieldOfView, Camera::kMinFieldOfView);
    EXPECT_GT(view.nearClip, 0);
    EXPECT_GT(view.farClip, view.nearClip);
    EXPECT_EQ(view.cullingMask, 3u);
    EXPECT_NEAR(view.clearColor.b, 0x30 / 255.0f, 1e-6f);
    EXPECT_TRUE(view.motionBlur);
    EXPECT_FLOAT_EQ(view.motionBlurAmount, 1);
}

TEST(RenderFrameTest, ADrawPoseMovesTheObjectAndItsChildrenButNothingElse) {
    World world;
    GameObject* body = drawnObject(world, "Body");
    body->transform().setLocalPosition({0, 0, 0});
    GameObject* wheel = drawnObject(world, "Wheel", body);
    wheel->transform().setLocalPosition({0, 0, 1});
    GameObject* cam = world.createObject("Cam", wheel);
    cam->addComponent<Camera>();
    GameObject* cone = drawnObject(world, "Cone");
    cone->transform().setLocalPosition({5, 0, 0});

    DrawPoses& poses = world.extension<DrawPoses>();
    // Returning false leaves the object's own pose in place; returning true uses the p and q
    // written here. The id is needed to remove the callback later.
    int id = poses.add([body](const GameObject& o, Vec3& p, Quat& q) {
        if (&o != body) return false;
        p = {10, 0, 0};
        q = quatAngleAxis(90, kUp);
        return true;
    });
    const RenderFrame& frame = runFrame(world);
    expectNear(Vec3(itemFor(frame, body).world[3]), {10, 0, 0});
    // The wheel sits one unit along the body's +Z. Turned 90 degrees about the up axis that
    // becomes world +X, so 10 + 1 = 11. The camera under the wheel has no offset and lands on the
    // same spot.
    expectNear(Vec3(itemFor(frame, wheel).world[3]), {11, 0, 0});
    expectNear(Vec3(itemFor(frame, cone).world[3]), {5, 0, 0});
    expectNear(frame.cameras.at(0).position, {11, 0, 0});
    expectNear(frame.cameras.at(0).rotation * kForward, {1, 0, 0});

    poses.remove(id);
    // The wheel is back at its own place, which shows that the pose affected the drawn frame and
    // not the stored transforms.
    expectNear(Vec3(itemFor(runFrame(world), wheel).world[3]), {0, 0, 1});
}

TEST(RenderFrameTest, FogComesFromTheSettingsAndASceneTakesItsFogAlong) {
    World world;
    EXPECT_FALSE(runFrame(world).fog.enabled);
    RenderSettings::of(world).fog.enabled = true;
    EXPECT_TRUE(runFrame(world).fog.enabled);
    // Back to the defaults, so the fog seen next can only come from the scene.
    RenderSettings::of(world).fog = FogParams{};

    ASSERT_EQ(rendertest::loadScene(world, R"({"objects": [{"name": "Env", "components": [
        {"type": "FogSettings", "fields": {"color": "#8090a0", "mode": "linear",
                                           "start": 50, "end": 10}}]}]})"),
              "");
    const FogParams& fog = runFrame(world).fog;
    EXPECT_TRUE(fog.enabled);
    EXPECT_EQ(fog.mode, FogMode::Linear);
    EXPECT_FLOAT_EQ(fog.start, 50);
    EXPECT_GT(fog.end, fog.start);  // drawable even as written

    world.find("Env")->getComponent<FogSettings>()->setFog(false);
    EXPECT_FALSE(runFrame(world).fog.enabled);
    // Fog is switched on again before unloading; otherwise the last check would pass even if
    // unloading left the fog alone.
    world.find("Env")->getComponent<FogSettings>()->setFog(true);
    world.unloadScene();
    EXPECT_FALSE(runFrame(world).fog.enabled);

    // A scene that loads gives an empty error, in which find() returns npos, so this fails both
    // when the mode is accepted and when the message differs.
    EXPECT_NE(rendertest::sceneError(R"({"objects": [{"name": "Env", "components": [
        {"type": "FogSettings", "fields": {"mode": "thick"}}]}]})")
                  .find("fields/mode: expected a fog mode: \"linear\", \"exponential\" or "
                        "\"exponential2\""),
              std::string::npos);
}

TEST(RenderFrameTest, AnEnvironmentsSkyAndLightComeAndGoWithIt) {
    World world;
    const RenderFrame& plain = runFrame(world);
    EXPECT_FALSE(plain.sky.enabled);
    EXPECT_EQ(plain.lighting, LightingParams{});
    EXPECT_EQ(plain.timeScale, 1.0f);

    ASSERT_EQ(rendertest::loadScene(world, R"({"objects": [
        {"name": "Dusk", "components": [{"type": "SkySettings", "fields": {
            "horizon": "#f0b27a", "zenith": "#3a4878", "clouds": 0.35, "sunElevation": 0,
            "sunAzimuth": 90, "sunColor": "#ffb070", "sunIntensity": 0.9, "ambient": "#6a5a66"}}]},
        {"name": "Noon", "active": false, "components": [{"type": "SkySettings", "fields": {
            "sunElevation": 90}}]}]})"),
              "");
    const RenderFrame& dusk = runFrame(world);
    EXPECT_TRUE(dusk.sky.enabled);
    EXPECT_FLOAT_EQ(dusk.sky.clouds, 0.35f);
    EXPECT_FLOAT_EQ(dusk.lighting.sunIntensity, 0.9f);
    // A sun on the horizon towards +X lights travelling towards -X.
    EXPECT_NEAR(glm::normalize(dusk.lighting.sunDirection).x, -1, 1e-5f);
    EXPECT_NEAR(dusk.lighting.sunDirection.y, 0, 1e-5f);

    // Another environment taking over, then leaving, leaves nothing of the first.
    world.find("Noon")->setActive(true);
    EXPECT_NEAR(glm::normalize(runFrame(world).lighting.sunDirection).y, -1, 1e-5f);
    world.find("Dusk")->setActive(false);  // not the one in charge: changes nothing
    EXPECT_TRUE(runFrame(world).sky.enabled);
    world.find("Noon")->setActive(false);
    EXPECT_FALSE(runFrame(world).sky.enabled);
    EXPECT_EQ(runFrame(world).lighting, LightingParams{});

    world.time().setScale(0.1f);
    EXPECT_FLOAT_EQ(runFrame(world).timeScale, 0.1f);
}

// Notes the frame numbers given to begin and submit in separate lists, so a frame that gets one
// call without the other shows up. The draw count is that of the latest submit.
class RecordingBackend : public RenderBackend {
public:
    void begin(std::uint64_t frameNumber) override { begun.push_back(frameNumber); }
    void submit(const RenderFrame& frame) override {
        submitted.push_back(frame.number);
        draws = frame.draws.size();
    }
    std::vector<std::uint64_t> begun, submitted;
    std::size_t draws = 0;
};

TEST(RenderFrameTest, FramesGoToTheBackEndThatIsSet) {
    World world;
    drawnObject(world, "Box");
    RenderSystem& system = RenderSystem::of(world);
    runFrame(world);
    // The test keeps its own shared pointer, so the recorder can still be read after the system
    // has been given another back end.
    auto backend = std::make_shared<RecordingBackend>();
    system.setBackend(backend);
    world.runFrame(1.0 / 60);
    world.runFrame(1.0 / 60);
    // Numbering belongs to the system, not the back end: frame 1 went to the null renderer, so the
    // recorder starts at 2.
    EXPECT_EQ(backend->begun, (std::vector<std::uint64_t>{2, 3}));
    EXPECT_EQ(backend->submitted, (std::vector<std::uint64_t>{2, 3}));
    EXPECT_EQ(backend->draws, 1u);
    EXPECT_EQ(system.nullRenderer().frameCount(), 1u);

    // Null selects the built-in null renderer again. It has then received frames 1 and 4, hence a
    // count of 2 but a last number of 4.
    system.setBackend(nullptr);
    world.runFrame(1.0 / 60);
    EXPECT_EQ(backend->submitted.size(), 2u);
    EXPECT_EQ(system.nullRenderer().frameCount(), 2u);
    EXPECT_EQ(system.nullRenderer().lastFrame().number, 4u);
}

}  // namespace
}  // namespace velmar
