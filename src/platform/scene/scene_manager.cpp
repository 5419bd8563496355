#include "platform/scene/scene_manager.h"

#include <chrono>
#include <limits>

#include "platform/app/log.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/scene/scene_cache.h"

namespace velmar {

namespace {
SceneManager* gCurrent = nullptr;

std::string shown(std::string_view name) {
    return printable(name, 100);
}
}  // namespace

SceneManager::SceneManager(World& world, const SceneRegistry& registry)
    : world_(world), registry_(registry) {
    // The hook captures this, so the destructor removes it before anything else.
    hook_ = world_.addHook(FramePhase::SceneSwitch, [this](World&) { onSceneSwitch(); });
    gCurrent = this;
}

SceneManager::~SceneManager() {
    world_.removeHook(hook_);
    for (Request& r : queue_) {
        if (r.pending.valid()) r.pending.wait();
    }
    // A newer manager may have taken the slot; it is left alone.
    if (gCurrent == this) gCurrent = nullptr;
}

SceneManager* SceneManager::current() {
    return gCurrent;
}

SceneManager::ParseResult SceneManager::parse(const std::filesystem::path& file,
                                              const std::filesystem::path& prefabDir,
                                              const LayerTable& layers) {
    ParseResult result;
    try {
        result.scene = SceneCache::process().scene(file, prefabDir, layers);
    } catch (const std::exception& e) {
        result.error = e.what();
    } catch (...) {
        result.error = file.string() + ": cannot be read";
    }
    return result;
}

std::string SceneManager::staying() const {
    return current_.empty() ? std::string() : "; staying in '" + current_ + "'";
}

std::string SceneManager::unknownSceneMessage(std::string_view name) const {
    return "no scene named '" + shown(name) + "' in this build" + staying() +
           " (scenes: " + registry_.namesText() + ")";
}

std::optional<std::string> SceneManager::loadFirst(std::string_view name) {
    if (!registry_.has(name)) return unknownSceneMessage(name);
    std::string n(name);
    ParseResult parsed = parse(registry_.scenePath(n), registry_.prefabDir(), world_.layers());
    if (!parsed.scene) return parsed.error;
    return replace(n, *parsed.scene);
}

bool SceneManager::loadNow(std::string_view name) {
    if (!registry_.has(name)) {
        log::error(unknownSceneMessage(name));
        return false;
    }
    std::string n(name);
    ParseResult parsed = parse(registry_.scenePath(n), registry_.prefabDir(), world_.layers());
    if (!parsed.scene) {
        log::error("cannot load scene '" + n + "': " + parsed.error + staying());
        return false;
    }
    Request request;
    request.name = n;
    request.ready = std::move(parsed);
    queue_.push_back(std::move(request));
    return true;
}

bool SceneManager::loadInBackground(std::string_view name) {
    if (!registry_.has(name)) {
        log::error(unknownSceneMessage(name));
        return false;
    }
    Request request;
    request.name = std::string(name);
    request.background = true;
    // Everything the worker needs is copied now: it touches neither the World nor this.
    std::filesystem::path file = registry_.scenePath(request.name);
    std::filesystem::path prefabDir = registry_.prefabDir();
    request.pending = std::async(std::launch::async, [file, prefabDir, layers = world_.layers(),
                                                      gate = gate_, n = request.name]() {
        if (gate) {
            try {
                gate(n);
            } catch (...) {
            }
        }
        return parse(file, prefabDir, layers);
    });
    queue_.push_back(std::move(request));
    return true;
}

void SceneManager::onSceneSwitch() {
    // Only the loads asked for before this phase; loads asked for while applying wait
    // for the next frame's phase.
    std::size_t count = queue_.size();
    // A load at once behind background loads waits for their parse, so that loads are
    // applied in the order they were asked for and the load at once still happens now.
    std::size_t lastNow = std::numeric_limits<std::size_t>::max();
    // With a background A, a load at once B and a background C queued, lastNow is 1: A is waited
    // for, B is applied, and C is applied this frame if its parse is done or waitForBackground_ is
    // set.
    for (std::size_t i = 0; i < count; ++i) {
        if (!queue_[i].background) lastNow = i;
    }
    for (std::size_t i = 0; i < count; ++i) {
        Request& front = queue_.front();
        if (!front.ready) {
            bool mustWait = waitForBackground_ ||
                            (lastNow != std::numeric_limits<std::size_t>::max() && i <= lastNow);
            // The oldest unfinished load stops the loop, so a later one that is already parsed
            // cannot overtake it.
            if (!mustWait &&
                front.pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
                break;
            front.ready = front.pending.get();
        }
        // Moved out and popped before it is applied, since listeners of sceneLoaded may add to
        // queue_ during replace().
        Request request = std::move(front);
        queue_.pop_front();
        if (!request.ready->scene) {
            log::error("cannot load scene '" + request.name + "': " + request.ready->error +
                       staying());
            continue;
        }
        if (auto error = replace(request.name, *request.ready->scene)) {
            log::error("cannot load scene '" + request.name + "': " + *error + staying());
        }
    }
}

std::optional<std::string> SceneManager::replace(const std::string& name,
                                                 const ParsedScene& scene) {
    std::vector<Handle<GameObject>> doomed;
    for (GameObject* root : world_.roots()) {
        if (!root->isPersistent()) doomed.emplace_back(root);
    }
    prefabs_.clear();  // checked against their files again for the new scene
    {
        // One build scope around the new scene and the old one's teardown: the new
        // scene's awake/onEnable wait for its end, after the old scene is gone.
        World::BuildScope scope(world_);
        try {
            buildScene(world_, scene);
        } catch (const std::exception& e) {
            return std::string(e.what());  // nothing of it is left, nothing ran
        }
        // The old scene goes as World::unloadScene takes it (every root that is not
        // persistent), now that the new one is known to build.
        for (auto& h : doomed) {
            if (GameObject* o = h.get()) world_.destroyImmediate(o);
        }
    }
    current_ = name;
    std::string loaded = name;
    sceneLoaded.raise(loaded);
    return std::nullopt;
}

GameObject* SceneManager::instantiatePrefab(std::string_view prefabName, GameObject* parent) {
    std::string name(prefabName);
    auto fail = [&](const std::string& why) -> GameObject* {
        log::error("cannot instantiate prefab '" + shown(name) + "': " + why);
        return nullptr;
    };
    if (auto bad = checkContentName(name))
        return fail("expected a prefab name inside the prefabs folder, not " + *bad);
    auto it = prefabs_.find(name);
    if (it == prefabs_.end()) {
        try {
            auto parsed = SceneCache::process().prefab(name, registry_.prefabDir(), world_.layers());
            it = prefabs_.emplace(name, std::move(parsed)).first;
        } catch (const std::exception& e) {
            return fail(e.what());
        }
    }
    try {
        return buildPrefab(world_, *it->second, parent);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}

}  // namespace velmar
