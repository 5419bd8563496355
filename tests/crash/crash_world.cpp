// The crash scene the crash tests play in.
#include "crash/crash_world.h"

#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/physics/physics_world.h"
#include "platform/render/mesh_filter.h"
#include "platform/vcam/virtual_camera.h"
#include "state/global_values.h"

namespace VelmarGame::crashtest {

namespace {

// Serves wheels and boxes alike: boxes pass their own size, wheels pass a unit size, and the
// radius and width are the same fixed values for both.
velmar::MeshShape shape(const std::string& kind, Vec3 size) {
    velmar::MeshShape s;
    s.shape = kind;
    s.size = size;
    s.radius = 0.35f;
    s.width = 0.25f;
    return s;
}

// Makes a visible piece with no collider and no body. That matters because the tests take a
// MeshCollider appearing on a piece as proof that it has come off. The position is relative to the
// parent.
GameObject* meshPiece(velmar::World& world, const std::string& name, GameObject* parent, Vec3 local,
                      const velmar::MeshShape& mesh, int layer) {
    GameObject* o = world.createObject(name, parent);
    o->transform().setLocalPosition(local);
    o->addComponent<velmar::MeshFilter>()->setShape(mesh);
    o->setLayer(layer);
    return o;
}

}  // namespace

CrashWorld::CrashWorld(const SceneOptions& options) {
    velmar::resetInput();
    velmar::input().attach(world);
    auto error = world.layers().load(std::string(VELMAR_CONTENT_DIR) + "/layers.json");
    EXPECT_FALSE(error) << *error;
    // Pieces flying off together should not knock each other about in these tests.
    world.layers().setCollides(layer("Scattered"), layer("Scattered"), false);
    velmar::PhysicsWorld::of(world).setGravity(Vec3(0));
    clips.push_back(std::make_unique<velmar::AudioClip>("crash_a", std::vector<float>(4800, 0.2f)));
    clips.push_back(std::make_unique<velmar::AudioClip>("crash_b", std::vector<float>(4800, 0.1f)));

    velmar::World::BuildScope build(world);

    GameObject* camObject = world.createObject("MainCamera");
    mainCam = camObject->addComponent<velmar::Camera>();
    blur = camObject->addComponent<velmar::MotionBlur>();
    blur->setEnabled(false);
    mainCamView = world.createObject("DriverView", camObject);
    mainCamView->setActive(false);
    cinematic = world.createObject("CinematicCamera");

    GameObject* canvasObject = world.createObject("DriveCanvas");
    driveCanvas = canvasObject->addComponent<velmar::Canvas>();
    driveCanvas->setEnabled(false);
    nosBtn = world.createObject("NosButton", canvasObject)->addComponent<velmar::Button>();
    meter = world.createObject("NosMeter", canvasObject)->addComponent<velmar::Image>();
    meter->setFillAmount(1);
    pauseBtn = world.createObject("PauseButton", canvasObject)->addComponent<velmar::Button>();

    GameObject* sounds = world.createObject("Sounds");
    nosSound = world.createObject("NosSound", sounds)->addComponent<velmar::AudioSource>();
    nosSound->setClip(velmar::Handle<velmar::AudioClip>(clips[0].get()));
    crashSound = world.createObject("CrashSound", sounds)->addComponent<velmar::AudioSource>();
    GameObject* fx = world.createObject("NosBottleFx");
    nosFx = fx->addComponent<velmar::ParticleEffect>();
    nosFx->playOnAwake = false;

    loading = world.createObject("Loading");
    loading->setActive(false);
    mirror = world.createObject("BrokenMirror");
    mirror->setActive(false);
    changeCarPanel = world.createObject("ChangeCarPanel");
    changeCarPanel->setActive(false);
    pausePanel = world.createObject("PausePanel");
    pausePanel->setActive(false);

    envs = world.createObject("Envs");
    for (int i = 0; i < options.envCount; ++i) {
        world.createObject("Env" + std::to_string(i), envs)->setActive(false);
    }
    lvls = world.createObject("Levels");
    for (std::size_t i = 0; i < options.levelTypes.size(); ++i) {
        buildLevel(static_cast<int>(i), options.levelTypes[i], options.startYaw);
    }
    cars = world.createObject("Cars");
    for (int i = 0; i < options.carCount; ++i) {
        carRigs.push_back(buildCar(i, cars, options.carHasVCams));
        // Under a manager the cars wait inactive until set-up picks one.
        if (options.withManager) carRigs.back().root->setActive(false);
    }

    if (!options.withManager) return;
    GameObject* managerObject = world.createObject("GameManager");
    gm = managerObject->addComponent<GameManager>();
    gm->mainCam = mainCam;
    gm->driveCanvas = driveCanvas;
    gm->cinematicCamera = cinematic;
    gm->lvls = lvls;
    gm->cars = cars;
    gm->nosSoundAS = nosSound;
    gm->nosBottleHitEffect = nosFx;
    gm->nosBtn = nosBtn;
    gm->nosBtnOutline = meter;
    gm->envs = envs;
    gm->loading = loading;
    gm->crashSoundAS = crashSound;
    for (const auto& c : clips) gm->crashAudioClips.emplace_back(c.get());
    gm->brokenMirrorImg = mirror;
    gm->gamePause.panel = pausePanel;
    gm->gamePause.button = pauseBtn;
    gm->changeCarPanel = changeCarPanel;
    for (const std::string& type : options.levelTypes) gm->gameLvls.push_back({type});
}

CrashWorld::~CrashWorld() {
    // A destructor's body runs before its members are destroyed, so input is reset while the world
    // it was attached to still exists.
    velmar::resetInput();
}

int CrashWorld::layer(const std::string& name) const {
    return world.layers().layerOf(name);
}

// The child names are a contract: set-up finds the hurdles, fireworks, camera triggers and start
// point by them, so renaming one here breaks the level.
void CrashWorld::buildLevel(int index, const std::string& type, float startYaw) {
    GameObject* level = world.createObject("Level" + std::to_string(index), lvls);
    level->setActive(false);
    GameObject* hurdles = world.createObject("Hurdles", level);
    // The holder sits at height 0, so the amount by which easing lowers it can be read straight
    // from its y position.
    hurdles->transform().setLocalPosition({0, 0, 30});
    GameObject* block = world.createObject("Block", hurdles);
    block->setTag("Hurdle");
    block->setLayer(layer("Hurdles"));
    block->transform().setLocalPosition({0, 0, 0});
    // 8 wide, it reaches 4 to either side of x = 0. A car on level 1 starts at x = 2 and covers 1
    // to 3, so it still meets the block when driving straight ahead.
    block->addComponent<velmar::BoxCollider>()->setSize({8, 3, 1});
    GameObject* fireworks = world.createObject("Fireworks", level);
    world.createObject("Burst", fireworks)->setActive(false);
    // Starts in the opposite state to the one the ending tests look for: off on chain levels,
    // where the end turns it on, and on elsewhere, where the end turns it off.
    world.createObject("LvlVCamsTriggers", level)->setActive(type != "chain");
    GameObject* start = world.createObject("PlayerStartPoint", level);
    // Each level gets its own x, 2 units apart, so a car placed at another level's start would be
    // noticed. Level 12 starts at 24.
    start->transform().setLocalPosition({2.0f * static_cast<float>(index), 0, 0});
    start->transform().setLocalEulerAngles({0, startYaw, 0});
}

GameObject* CrashWorld::hurdleBlock(int level) const {
    // The parameter hides the member function of the same name, hence the explicit `this`.
    return this->level(level)->find("Hurdles/Block");
}

// Returned by value: a rig only holds pointers to objects that the world owns, so copying it or
// growing the list of rigs does no harm.
CarRig CrashWorld::buildCar(int index, GameObject* parent, bool withVCams) {
    CarRig rig;
    rig.root = world.createObject("Car" + std::to_string(index), parent);
    rig.root->setLayer(layer("Player"));
    rig.body = rig.root->addComponent<velmar::Rigidbody>();
    rig.body->setMass(1000);
    rig.root->addComponent<velmar::BoxCollider>()->setSize({2, 1, 4});
    rig.controller = rig.root->addComponent<velmar::CarController>();

    const int scattered = layer("Scattered");
    const Vec3 wheelAt[4] = {
        {-1, -0.4f, 1.4f}, {1, -0.4f, 1.4f}, {-1, -0.4f, -1.4f}, {1, -0.4f, -1.4f}};
    const char* wheelNames[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    for (int w = 0; w < 4; ++w) {
        // Wheels go in first. The order of `parts` is the order in which pieces come off, and
        // tests rely on it, for example on index 4 being the bumper.
        rig.parts.push_back(meshPiece(world, wheelNames[w], rig.root, wheelAt[w],
                                      shape("wheel", Vec3(1)), scattered));
    }
    rig.controller->frontLeftWheel = rig.parts[0];
    rig.controller->frontRightWheel = rig.parts[1];
    rig.controller->rearLeftWheel = rig.parts[2];
    rig.controller->rearRightWheel = rig.parts[3];
    GameObject* bumper = meshPiece(world, "Bumper", rig.root, {0, 0, 2.1f},
                                   shape("box", {2, 0.3f, 0.3f}), scattered);
    // Hangs on the bumper and is left out of `parts`, so it is not a piece of its own and the
    // count stays at seven.
    meshPiece(world, "BumperLip", bumper, {0, -0.2f, 0}, shape("box", {1.8f, 0.1f, 0.2f}),
              scattered);
    rig.parts.push_back(bumper);
    rig.parts.push_back(meshPiece(world, "Spoiler", rig.root, {0, 0.7f, -1.8f},
                                  shape("box", {1.6f, 0.1f, 0.4f}), scattered));
    rig.parts.push_back(meshPiece(world, "Mirror", rig.root, {1.1f, 0.4f, 0.8f},
                                  shape("box", {0.2f, 0.2f, 0.2f}), scattered));

    GameObject* audios = world.createObject("All Audio Sources", rig.root);
    for (int s = 0; s < 8; ++s) {
        auto* source = world.createObject("Sound" + std::to_string(s), audios)
                           ->addComponent<velmar::AudioSource>();
        source->setVolume(1);
        rig.sounds.push_back(source);
    }
    // Without the holder `vCams` stays null, and the player below is given that null. The intro
    // test for a car without shots depends on it.
    if (withVCams) {
        rig.vCams = world.createObject("vCams", rig.root);
        const char* shots[3] = {"IntroShotA", "IntroShotB", "EndShot"};
        // Order matters, because tests fetch the shots by index: 0 and 1 are the intro pair and 2
        // is the end shot. Only the first starts active.
        for (int s = 0; s < 3; ++s) {
            GameObject* shot = world.createObject(shots[s], rig.vCams);
            shot->transform().setLocalPosition({0, 2, -6.0f + static_cast<float>(s)});
            shot->addComponent<velmar::VirtualCamera>();
            shot->setActive(s == 0);
        }
    }
    rig.nosEffect = world.createObject("NosFlame", rig.root);
    rig.nosEffect->setActive(false);
    rig.trails = world.createObject("LightTrails", rig.root);
    rig.trails->setActive(false);

    GameObject* panels = world.createObject("Panels", rig.root);
    const char* panelNames[2] = {"Door", "Boot"};
    const Vec3 panelAt[2] = {{-1.05f, 0, 0.5f}, {0, 0.2f, -2.05f}};
    for (int p = 0; p < 2; ++p) {
        GameObject* panel = world.createObject(panelNames[p], panels);
        panel->transform().setLocalPosition(panelAt[p]);
        meshPiece(world, std::string(panelNames[p]) + "Skin", panel, {0, 0, 0},
                  shape("box", {0.1f, 0.8f, 1.2f}), scattered);
        auto* part = panel->addComponent<CarPart>();
        part->car = rig.body;
        part->axis = {0, 1, 0};
        part->mixRot = -60;
        part->maxRot = 0;
        rig.panels.push_back(part);
    }

    // The player goes on last, once everything it points to exists. Its lists keep the order of
    // the rig's vectors, so an index into `parts` names the same piece for the test and for the
    // player.
    rig.player = rig.root->addComponent<Player>();
    rig.player->nosEffect = rig.nosEffect;
    rig.player->backLightTrails = rig.trails;
    rig.player->vCams = rig.vCams;
    for (GameObject* p : rig.parts) rig.player->carParts.emplace_back(p);
    for (CarPart* p : rig.panels) rig.player->bodyParts.emplace_back(&p->gameObject());
    return rig;
}

// The step is fixed at 1/60 s whatever the machine's speed, so timings expressed in frames are
// repeatable.
void CrashWorld::frames(int count) {
    for (int i = 0; i < count; ++i) world.runFrame(kFrame);
}

// Adding 1/60 over and over can end a hair below a round number; the small tolerance keeps that
// from costing an extra frame. If the time has already been reached, no frame runs.
void CrashWorld::untilReal(double seconds) {
    while (world.time().realTime() < seconds - 1e-9) world.runFrame(kFrame);
}

// The game clock must be moving: at a time scale of 0 it stands still and the loop would not end,
// so paused tests wait with untilReal instead.
void CrashWorld::untilGame(double seconds) {
    while (world.time().gameTime() < seconds - 1e-9) world.runFrame(kFrame);
}

// The box is 4 units on a side and has no body. Centred on a car it overlaps at once, and as a
// trigger it reports the contact without pushing the car.
GameObject* CrashWorld::zone(const std::string& name, const std::string& tag, Vec3 position,
                             const std::string& layerName) {
    GameObject* z = world.createObject(name);
    z->setTag(tag);
    z->setLayer(layer(layerName));
    z->transform().setPosition(position);
    auto* box = z->addComponent<velmar::BoxCollider>();
    box->setSize({4, 4, 4});
    box->setTrigger(true);
    return z;
}

// Solid, unlike a zone. Many tests place it far from the car and use it only as the object named
// in a collision they report by hand.
GameObject* CrashWorld::wall(const std::string& name, const std::string& layerName, Vec3 position,
                             Vec3 size) {
    GameObject* w = world.createObject(name);
    w->setLayer(layer(layerName));
    w->transform().setPosition(position);
    w->addComponent<velmar::BoxCollider>()->setSize(size);
    return w;
}

}  // namespace VelmarGame::crashtest
