// The free-mode scene's objects built in code around the real manager: a spawn point,
// a holder of cars (plain objects, or a crash test's driving car), six levels of keys,
// key slots and marks, the driving, completion and revive canvases with their panels,
// the broken-glass overlay and a crash sound.
#pragma once

#include <memory>
#include <vector>

#include "freemode/free_mode_manager.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"

namespace VelmarGame::freetest {

using velmar::GameObject;

inline constexpr double kFrame = 1.0 / 60;
inline const velmar::Vec3 kSpawn{5, 1, -3};

struct FreeModeOptions {
    int cars = 3;                                    // plain cars, when no holder is given
    std::vector<int> keysPerLevel{1, 2, 3, 6, 5, 6};  // key objects of each level
    int slots = 8;                                   // key slots, and as many marks
};

// The objects, built under a BuildScope of the caller's world.
struct FreeModeScene {
    freeModeManager* manager = nullptr;
    GameObject* spawn = nullptr;
    GameObject* cars = nullptr;
    GameObject* levels = nullptr;
    GameObject* slots = nullptr;
    GameObject* marks = nullptr;
    velmar::Canvas* drive = nullptr;
    velmar::Canvas* revive = nullptr;
    velmar::Canvas* complete = nullptr;
    GameObject* completePanel = nullptr;
    GameObject* revivePanel = nullptr;
    GameObject* glass = nullptr;
    velmar::Image* reviveBar = nullptr;
    velmar::AudioSource* crashSound = nullptr;
    std::vector<std::unique_ptr<velmar::AudioClip>> clips;

    GameObject* level(int i) const { return levels->child(static_cast<std::size_t>(i)); }
    GameObject* key(int level, int k) const {
        return this->level(level)->child(static_cast<std::size_t>(k));
    }
    int activeCount(const GameObject* holder) const;  // children active themselves
    int activeCar() const;                            // index of the one active car, or -1
};

// `carHolder`: the world's own cars (their holder); null makes plain ones.
FreeModeScene buildFreeModeScene(velmar::World& world, const FreeModeOptions& options = {},
                                 GameObject* carHolder = nullptr);

// A world of its own with the scene in it, after its first frames (play has started).
class FreeModeWorld {
public:
    explicit FreeModeWorld(const FreeModeOptions& options = {});
    void frames(int count);
    void untilReal(double seconds);  // frames until real time has reached `seconds`
    double now() { return world.time().realTime(); }

    velmar::World world;
    FreeModeScene s;
};

}  // namespace VelmarGame::freetest
