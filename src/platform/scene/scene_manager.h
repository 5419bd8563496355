// SceneManager: which scene runs, and replacing it.
//
// One manager drives one World. It hooks the World's SceneSwitch phase (after the
// frame's deferred destruction): every load asked for during a frame is applied
// there, in the order the loads were asked for.
//
//   loadFirst(name)         reads, builds and activates a scene at once (the program's
//                           first scene, before any frame); returns the error message.
//   loadNow(name)           reads and parses the file now; the scene is replaced at this
//                           frame's SceneSwitch phase. False (with one error line) when
//                           the name is not a scene of the build or the file is malformed.
//   loadInBackground(name)  reads and parses on a worker thread; the old scene keeps
//                           running, and the first SceneSwitch phase after the parse is
//                           ready replaces it. False for a name not in the build.
//
// Replacing builds the new scene first (no lifecycle runs: every object and component
// is created, its fields read, its references resolved); if that fails, the error is
// logged, the new objects are destroyed and the old scene runs on. Otherwise the old
// scene is unloaded (every root that is not persistent is destroyed, as
// World::unloadScene does), then awake/onEnable run for the whole new scene, and
// sceneLoaded is raised; start follows before the first update at the next frame.
//
// Main thread only, except the parse of a background load (which touches no World and
// only reads the component registry: register every type before loading). Parses are
// kept for the process (scene_cache.h): loading a scene again whose files did not
// change builds from the parse of the first load.
#pragma once

#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/event.h"
#include "platform/scene/scene_reader.h"
#include "platform/scene/scene_registry.h"

namespace velmar {

class GameObject;
class World;

class SceneManager {
public:
    SceneManager(World& world, const SceneRegistry& registry);
    ~SceneManager();  // waits for a background parse still running
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // The manager the game's behaviours use: the last one constructed that still lives.
    static SceneManager* current();

    std::optional<std::string> loadFirst(std::string_view name);
    bool loadNow(std::string_view name);
    bool loadInBackground(std::string_view name);

    const std::string& currentScene() const { return current_; }  // "" before the first load
    bool loading() const { return !queue_.empty(); }  // loads asked for, not yet applied
    Event<const std::string&> sceneLoaded;            // after a scene replaced the old one

    // A prefab built at run time under `parent` (a root when null), awake before it
    // returns; null with an error line when the prefab is missing or malformed. Prefabs
    // come from the process's SceneCache, checked against their files once per scene
    // loaded (later instances in the same scene build from that parse at once).
    GameObject* instantiatePrefab(std::string_view prefabName, GameObject* parent = nullptr);

    World& world() const { return world_; }
    const SceneRegistry& registry() const { return registry_; }

    // Headless runs: a background load is applied at the first SceneSwitch phase after
    // it was asked for, waiting for its parse if need be, so that when a scene arrives
    // never depends on how fast a worker thread ran and a run replays the same way. The
    // parse still happens on the worker. Off (the default), the frame never waits.
    void setWaitForBackgroundLoads(bool on) { waitForBackground_ = on; }

    // Tests: runs on the worker thread before a background load reads its file (a test
    // holds a load back with it, to see the old scene run on).
    void setBackgroundGate(std::function<void(const std::string& scene)> gate) {
        gate_ = std::move(gate);
    }

private:
    struct ParseResult {
        std::shared_ptr<const ParsedScene> scene;
        std::string error;  // set when the parse failed
    };
    struct Request {
        std::string name;
        bool background = false;
        std::future<ParseResult> pending;  // background loads until collected
        std::optional<ParseResult> ready;
    };

    // Scenes come from the process's SceneCache: parsed once, parsed again only when
    // one of their files changed on disk.
    static ParseResult parse(const std::filesystem::path& file,
                             const std::filesystem::path& prefabDir, const LayerTable& layers);
    std::string unknownSceneMessage(std::string_view name) const;
    std::string staying() const;
    void onSceneSwitch();
    // Builds and swaps in a parsed scene; returns the error (the old scene stays).
    std::optional<std::string> replace(const std::string& name, const ParsedScene& scene);

    World& world_;
    const SceneRegistry& registry_;
    int hook_ = 0;
    std::string current_;
    std::deque<Request> queue_;
    std::function<void(const std::string&)> gate_;
    bool waitForBackground_ = false;
    std::map<std::string, std::shared_ptr<const ParsedPrefab>, std::less<>> prefabs_;  // this scene's
};

}  // namespace velmar
