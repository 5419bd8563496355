#include "support/crash_session.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ads/ads_components.h"
#include "crash/crash_components.h"
#include "freemode/freemode_components.h"
#include "garage/garage_components.h"
#include "platform/app/random.h"
#include "platform/audio/clip_library.h"
#include "platform/core/component_registry.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/render/material_library.h"
#include "platform/render/render_system.h"
#include "platform/runtime/component_types.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_registry.h"
#include "platform/ui/event_system.h"
#include "screens/screen_components.h"
#include "state/global_values.h"
#include "state/global_values_fields.h"

namespace velmar::bench {

namespace fs = std::filesystem;

namespace {

// The shared content and component types, loaded once per process as the program does.
const SceneRegistry& content() {
    static const std::unique_ptr<SceneRegistry> registry = [] {
        const fs::path dir = VELMAR_CONTENT_DIR;
        if (auto err = materials().loadFile(dir / "materials.json")) fail(*err);
        if (auto err = audioClips().load(dir / "sounds.json")) fail(*err);
        registerPlatformComponents(ComponentRegistry::global());
        VelmarGame::registerCrashComponents(ComponentRegistry::global());
        VelmarGame::registerScreenComponents(ComponentRegistry::global());
        VelmarGame::registerGarageComponents(ComponentRegistry::global());
        VelmarGame::registerFreeModeComponents(ComponentRegistry::global());
        VelmarPkg::registerAdsComponents(ComponentRegistry::global());
        auto r = std::make_unique<SceneRegistry>(dir);
        if (auto err = r->load()) fail(*err);
        return r;
    }();
    return *registry;
}

fs::path routeFile(int level, Route route) {
    return fs::path(VELMAR_ROUTES_DIR) /
           ("level" + std::to_string(level) + (route == Route::Win ? "_win" : "_crash") +
            ".input");
}

}  // namespace

void fail(const std::string& what) {
    std::fprintf(stderr, "benchmark: %s\n", what.c_str());
    std::fflush(stderr);
    std::exit(1);
}

CrashSession::CrashSession(int level, Route route)
    : CrashSession("Gameplay", routeFile(level, route), [level] {
          VelmarGame::GlobalValues::selectedMode = 0;
          VelmarGame::GlobalValues::selectedLevel = level;
          VelmarGame::GlobalValues::selectedCar = 0;
      }) {}

CrashSession::CrashSession(const std::string& scene, const fs::path& route,
                           const std::function<void()>& gameState)
    : scene_(scene), world_(std::make_unique<World>()) {
    VelmarGame::resetGlobalValues();
    gameState();
    begin(scene, route);
}

void CrashSession::begin(const std::string& scene, const fs::path& route) {
    const SceneRegistry& registry = content();
    if (auto err = world_->layers().load(registry.contentDir() / "layers.json")) fail(*err);
    resetInput();
    input().attach(*world_);
    velmar::random().seed(Random::kDefaultSeed);
    RenderSystem::of(*world_).setDrawing(false);  // as the headless program runs

    auto parsed = InputScript::load(route.string());
    if (!parsed.ok()) fail(parsed.message());
    script_ = std::make_unique<InputScript>(std::move(*parsed.script));
    script_->attach(*world_, input(), eventSystem(),
                    [this](const std::string& err) { scriptError_ = err; });

    scenes_ = std::make_unique<SceneManager>(*world_, registry);
    scenes_->setWaitForBackgroundLoads(true);
    scenes_->sceneLoaded.add([this](const std::string&) { ++loads_; });
    if (auto err = scenes_->loadFirst(scene)) fail("the scene " + scene + " does not load: " + *err);
}

CrashSession::~CrashSession() {
    world_->unloadScene();
    script_.reset();
    scenes_.reset();
    world_.reset();
}

void CrashSession::frame() {
    world_->runFrame(kFrame);
    ++frames_;
    if (scriptError_) fail("the route stopped: " + *scriptError_);
}

void CrashSession::runUntil(double seconds) {
    while (this->seconds() < seconds - 1e-9) frame();
}

bool CrashSession::impactReached() const { return world_->time().timeScale() < 1.0f; }

void CrashSession::runToImpact(double limit) {
    while (!impactReached()) {
        if (seconds() > limit) {
            fail("the attempt did not end within " + std::to_string(limit) +
                 " s: the route or the level changed");
        }
        frame();
    }
}

double CrashSession::seconds() const { return static_cast<double>(frames_) * kFrame; }

void CrashSession::restart() {
    if (!scenes_->loadNow(scene_)) fail("the scene " + scene_ + " does not load again");
    long long before = loads_;
    frame();  // applied at this frame's scene switch
    if (loads_ != before + 1) fail("the scene " + scene_ + " was not loaded again");
}

long peakRssKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

}  // namespace velmar::bench
