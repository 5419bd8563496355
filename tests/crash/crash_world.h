// A small crash scene built in code: a manager with its cameras, canvases and holders,
// levels with the named children set-up relies on, and cars with a body, a vehicle
// controller, wheels, pieces that come off, eight sounds, intro shots and hinged panels.
// Physics runs without gravity, so a car keeps the speed a test gives it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "crash/car_part.h"
#include "crash/game_manager.h"
#include "crash/player.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/motion_blur.h"
#include "platform/render/particle_effect.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/vehicle/car_controller.h"
#include "state/global_values.h"

namespace VelmarGame::crashtest {

using velmar::GameObject;
using velmar::Vec3;

inline constexpr double kFrame = 1.0 / 60;

struct SceneOptions {
    std::vector<std::string> levelTypes{"wall", "chain"};  // one level per entry
    int envCount = 3;
    int carCount = 2;
    bool carHasVCams = true;
    bool withManager = true;  // false: a car alone (stunt and free-mode tests)
    float startYaw = 0;       // degrees, of every level's start point
};

struct CarRig {
    GameObject* root = nullptr;
    Player* player = nullptr;
    velmar::Rigidbody* body = nullptr;
    velmar::CarController* controller = nullptr;
    std::vector<GameObject*> parts;            // carParts: four wheels, then three body pieces
    std::vector<velmar::AudioSource*> sounds;  // the eight of "All Audio Sources"
    GameObject* vCams = nullptr;
    GameObject* nosEffect = nullptr;
    GameObject* trails = nullptr;
    std::vector<CarPart*> panels;  // bodyParts
};

class CrashWorld {
public:
    explicit CrashWorld(const SceneOptions& options = {});
    ~CrashWorld();

    velmar::World world;
    std::vector<std::unique_ptr<velmar::AudioClip>> clips;

    GameManager* gm = nullptr;
    velmar::Camera* mainCam = nullptr;
    GameObject* mainCamView = nullptr;  // mainCam's first child
    velmar::MotionBlur* blur = nullptr;
    GameObject* cinematic = nullptr;
    velmar::Canvas* driveCanvas = nullptr;
    velmar::Button* nosBtn = nullptr;
    velmar::Image* meter = nullptr;
    velmar::AudioSource* nosSound = nullptr;
    velmar::ParticleEffect* nosFx = nullptr;
    velmar::AudioSource* crashSound = nullptr;
    GameObject* lvls = nullptr;
    GameObject* cars = nullptr;
    GameObject* envs = nullptr;
    GameObject* loading = nullptr;
    GameObject* mirror = nullptr;
    GameObject* changeCarPanel = nullptr;
    GameObject* pausePanel = nullptr;
    velmar::Button* pauseBtn = nullptr;
    std::vector<CarRig> carRigs;

    CarRig& car() { return carRigs[static_cast<std::size_t>(GlobalValues::selectedCar)]; }
    GameObject* level(int index) const { return lvls->child(static_cast<std::size_t>(index)); }
    GameObject* hurdleBlock(int level) const;  // the level's "Hurdle"-tagged block

    void frames(int count);
    void untilReal(double seconds);  // frames until real time has reached `seconds`
    void untilGame(double seconds);
    template <class Pred>
    bool runUntil(Pred done, int maxFrames = 2000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            world.runFrame(kFrame);
        }
        return done();
    }

    // A trigger zone (static box) with the tag, on the layer, around `position`.
    GameObject* zone(const std::string& name, const std::string& tag, Vec3 position,
                     const std::string& layer = "Default");
    // A static box on the layer, `position` its centre.
    GameObject* wall(const std::string& name, const std::string& layer, Vec3 position,
                     Vec3 size = Vec3(6, 2, 1));
    int layer(const std::string& name) const;

private:
    CarRig buildCar(int index, GameObject* parent, bool withVCams);
    void buildLevel(int index, const std::string& type, float startYaw);
};

}  // namespace VelmarGame::crashtest
