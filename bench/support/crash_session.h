// The crash scene as the headless program plays it, for the benchmarks: the content and
// every component type of the program loaded once per process, then a
// World with "Gameplay" loaded for a level and the first car, its route (the level's
// win or crash script from the crash-level tests) played into it at the loop times the
// program would, the store and the trace left out. Another scene of the game (free
// mode's) plays the same way from a route file of its own.
//
// Everything that goes wrong (content that does not load, a scene that refuses to
// build, a route line that fails) ends the benchmark program at once with a line on
// stderr and exit status 1: a figure measured on a scene that did not load is worse
// than none.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/world.h"

namespace velmar {

class InputScript;
class SceneManager;

namespace bench {

[[noreturn]] void fail(const std::string& what);

enum class Route { Win, Crash };

class CrashSession {
public:
    static constexpr double kFrame = 1.0 / 60.0;  // a headless frame

    CrashSession(int level, Route route);
    // `scene` from its first frame, driven by `route`, after `gameState` has set the
    // game state it starts from (on top of the launch values).
    CrashSession(const std::string& scene, const std::filesystem::path& route,
                 const std::function<void()>& gameState);
    ~CrashSession();
    CrashSession(const CrashSession&) = delete;
    CrashSession& operator=(const CrashSession&) = delete;

    void frame();  // one headless frame
    void runUntil(double seconds);
    // Frames until the attempt ends (the car hit a hurdle or reached the finish and the
    // slow motion began); fails the program when it has not after `limit` seconds.
    void runToImpact(double limit = 30);
    double seconds() const;
    bool impactReached() const;

    // Loads the crash scene again, as a retry does, and applies it at once.
    void restart();

    World& world() { return *world_; }
    SceneManager& scenes() { return *scenes_; }

private:
    void begin(const std::string& scene, const std::filesystem::path& route);

    std::string scene_;
    std::unique_ptr<World> world_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<InputScript> script_;
    std::optional<std::string> scriptError_;
    long long frames_ = 0;
    long long loads_ = 0;
};

// Peak resident memory of this process so far, in KiB (the kernel's high-water mark).
long peakRssKb();

}  // namespace bench
}  // namespace velmar
