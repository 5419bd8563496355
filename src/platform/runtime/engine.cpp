#include "platform/runtime/engine.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/ads_sdk/ad_card.h"
#include "platform/ads_sdk/simulated_ad_network.h"
#include "platform/analytics_sdk/local_analytics.h"
#include "platform/app/app_services.h"
#include "platform/app/log.h"
#include "platform/app/random.h"
#include "platform/audio/clip_library.h"
#include "platform/core/component_registry.h"
#include "platform/core/main_thread_queue.h"
#include "platform/core/world.h"
#include "platform/gl/gl_context.h"
#include "platform/gl/gl_framebuffer.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/render/material_library.h"
#include "platform/render/render_system.h"
#include "platform/runtime/component_types.h"
#include "platform/runtime/trace.h"
#include "platform/runtime/tree_dump.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_registry.h"
#include "platform/store/settings_store.h"
#include "platform/store/store_access.h"
#include "platform/store/store_file.h"
#include "platform/ui/event_system.h"
#include "platform/window/frame_drawer.h"
#include "platform/window/window_session.h"
#include "state/global_values_fields.h"

namespace velmar {

namespace fs = std::filesystem;

namespace {

constexpr double kHeadlessFrame = 1.0 / 60.0;

volatile std::sig_atomic_t gStopSignal = 0;
extern "C" void onStopSignal(int) {
    gStopSignal = 1;
}

// "KEY=VALUE" split at the first '='.
bool splitAssignment(const std::string& text, std::string& key, std::string& value) {
    auto eq = text.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    key = text.substr(0, eq);
    value = text.substr(eq + 1);
    return true;
}

}  // namespace

struct Engine::Parts {
    World world;
    // Drawing: the game window, or for a headless screenshot a hidden one of its own.
    std::unique_ptr<WindowSession> window;
    std::unique_ptr<GlContext> offscreen;
    std::unique_ptr<GlFramebuffer> offscreenTarget;
    std::unique_ptr<FrameDrawer> offscreenDrawer;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<SceneRegistry> scenes;
    std::unique_ptr<SceneManager> sceneManager;
    std::optional<InputScript> script;
    Trace trace;
    std::string scriptError;
    // The two SDKs' local stand-ins, and the simulated network's full-screen ad.
    std::unique_ptr<ads::SimulatedAdNetwork> adNetwork;
    std::unique_ptr<ads::AdCard> adCard;
    std::unique_ptr<analytics::LocalAnalytics> analytics;
};

Engine::Engine() : parts_(std::make_unique<Parts>()) {}
Engine::~Engine() {
    // The game's objects go first, while the store, the trace and the scene manager they
    // may still use in onDisable/onDestroy are there; what they write is committed.
    Parts& p = *parts_;
    std::vector<Handle<GameObject>> roots;
    for (GameObject* root : p.world.roots()) roots.emplace_back(root);
    for (auto& root : roots) {
        if (GameObject* o = root.get()) p.world.destroyImmediate(o);
    }
    // The SDKs' threads stop before the trace their reports go to; what they handed to
    // the main thread and was not run yet is dropped with them.
    if (p.window) p.window->setOverlay(nullptr);
    if (p.offscreenDrawer) p.offscreenDrawer->setOverlay(nullptr);
    ads::setCurrentAdNetwork(nullptr);
    analytics::setCurrentAnalytics(nullptr);
    p.adCard.reset();
    p.adNetwork.reset();
    p.analytics.reset();
    mainThreadQueue().clear();
    // Then the drawing and sound back ends, with the GL context they were made in.
    p.offscreenDrawer.reset();
    p.offscreenTarget.reset();
    p.offscreen.reset();
    p.window.reset();
    if (p.store) p.store->commit();
    p.sceneManager.reset();
    setCurrentSettingsStore(nullptr);
    log::setSink(nullptr);
}

std::string findBuiltInContent() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path dir = exe.parent_path();
        for (fs::path candidate : {dir / "content", dir / ".." / "share" / "velmar" / "content"}) {
            if (fs::is_regular_file(candidate / "scenes.json", ec))
                return fs::weakly_canonical(candidate, ec).string();
        }
    }
    return "content";  // started from the source tree
}

std::string defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return (fs::path(xdg) / "velmar").string();
    if (const char* home = std::getenv("HOME"); home && *home) {
        return (fs::path(home) / ".local" / "share" / "velmar").string();
    }
    return ".velmar";
}

// When a run stops, besides the end of its frames or seconds.
struct Engine::Stops {
    const RunOptions& options;
    const bool& untilReached;        // the --until-scene scene has loaded
    const std::string& scriptError;  // a script line failed
    bool now() const { return untilReached || services().quitRequested() || gStopSignal; }
};

// The virtual clock: exactly 1/60 s a frame, as fast as the machine runs.
int Engine::runHeadless(const Stops& stops) {
    const RunOptions& options = stops.options;
    World& world = parts_->world;
    long long frameLimit = -1;
    if (options.frames) frameLimit = *options.frames;
    if (options.seconds)
        frameLimit = static_cast<long long>(std::llround(*options.seconds / kHeadlessFrame));
    for (long long frame = 0; frameLimit < 0 || frame < frameLimit; ++frame) {
        if (stops.now()) break;
        world.runFrame(kHeadlessFrame);
        if (!stops.scriptError.empty()) {
            log::error(stops.scriptError);
            return 1;
        }
    }
    return 0;
}

// The real clock: each frame gets the time the last one took, and the window paces them.
// --seconds counts real seconds here, --frames presented frames.
int Engine::runWindowed(const Stops& stops) {
    const RunOptions& options = stops.options;
    Parts& p = *parts_;
    World& world = p.world;
    WindowSession& window = *p.window;
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    for (long long frame = 0;; ++frame) {
        if (options.frames && frame >= *options.frames) break;
        if (options.seconds && world.time().realTime() >= *options.seconds) break;
        if (stops.now() || !window.pumpEvents()) break;
        window.beginFrame();
        Clock::time_point now = Clock::now();
        world.runFrame(std::chrono::duration<double>(now - last).count());
        last = now;
        if (!stops.scriptError.empty()) {
            log::error(stops.scriptError);
            return 1;
        }
        window.endFrame();
        if (frame == 0 && options.trace) {
            // Stamped with the system-wide monotonic clock, so whoever started the program
            // can tell how long it took to show its first picture.
            timespec ts{};
            clock_gettime(CLOCK_MONOTONIC, &ts);
            WindowSize size = window.window().drawableSize();
            p.trace.emit("frame", nlohmann::ordered_json{
                                      {"first", true},
                                      {"monotonic", static_cast<double>(ts.tv_sec) +
                                                        static_cast<double>(ts.tv_nsec) * 1e-9},
                                      {"width", size.width},
                                      {"height", size.height}});
        }
        window.pace();
    }
    return 0;
}

int Engine::run(const RunOptions& options) {
    Parts& p = *parts_;
    World& world = p.world;

    // --- Output: plain log lines on stderr, or every line as JSON with --trace.
    if (options.trace) {
        // A trace is for watching everything the game does, its debug lines included
        // (the layer of each thing the car hits, say); plain runs keep to info and up.
        log::setMinimumLevel(log::Level::Debug);
        log::setSink([&p](log::Level level, std::string_view text) {
            p.trace.emit("log",
                         nlohmann::ordered_json{{"level", log::levelName(level)}, {"text", text}});
        });
        world.time().setScaleObserver([&p](float scale) {
            p.trace.emit("timescale", nlohmann::ordered_json{{"value", scale}});
        });
    }

    // --- The SDKs' behaviour (the command line has checked both specs already).
    std::string specError;
    auto adsSettings = ads::parseAdsSpec(options.ads, specError);
    auto analyticsSettings = analytics::parseAnalyticsSpec(options.analytics, specError);
    if (!adsSettings || !analyticsSettings) {
        std::fprintf(stderr, "velmar: %s %s\n", adsSettings ? "--analytics:" : "--ads:",
                     specError.c_str());
        return 2;
    }
    // A screenshot that could not be written would only be found out after the whole run.
    if (!options.screenshot.empty()) {
        if (auto problem = screenshotPathProblem(options.screenshot)) {
            std::fprintf(stderr, "velmar: --screenshot: %s\n", problem->c_str());
            return 1;
        }
    }

    // --- Application services. A headless run opens no URLs, it only logs them.
    services().setHeadless(options.headless);
    if (options.memoryMb) services().setSystemMemoryOverride(*options.memoryMb);
    random().seed(options.seed.value_or(Random::kDefaultSeed));

    // --- Content: layer table, quality levels, scenes.
    std::string content = options.contentDir.empty() ? findBuiltInContent() : options.contentDir;
    if (!fs::is_directory(content)) {
        std::fprintf(stderr, "velmar: content folder '%s' does not exist\n", content.c_str());
        return 1;
    }
    if (fs::exists(fs::path(content) / "layers.json")) {
        if (auto err = world.layers().load(fs::path(content) / "layers.json")) {
            std::fprintf(stderr, "velmar: %s\n", err->c_str());
            return 1;
        }
    }
    if (fs::exists(fs::path(content) / "quality.json")) {
        std::string err;
        auto table = QualitySettings::loadFile((fs::path(content) / "quality.json").string(), err);
        if (!table) {
            std::fprintf(stderr, "velmar: %s\n", err.c_str());
            return 1;
        }
        services().setQualityTable(std::move(*table));
    }
    if (options.quality) {
        const QualitySettings& table = services().qualityTable();
        if (*options.quality < 0 || *options.quality >= table.count()) {
            std::fprintf(stderr, "velmar: --quality %d: this build's levels are 0 to %d (",
                         *options.quality, table.count() - 1);
            for (int i = 0; i < table.count(); ++i)
                std::fprintf(stderr, "%s%s", i ? ", " : "", table.level(i)->name.c_str());
            std::fprintf(stderr, ")\n");
            return 2;
        }
        services().setQualityLevel(*options.quality);
    }
    // Materials and sounds are shared by every scene and named in scene files, so they
    // are loaded before the first scene is read.
    if (fs::exists(fs::path(content) / "materials.json")) {
        if (auto err = materials().loadFile(fs::path(content) / "materials.json")) {
            std::fprintf(stderr, "velmar: %s\n", err->c_str());
            return 1;
        }
    }
    if (fs::exists(fs::path(content) / "sounds.json")) {
        if (auto err = audioClips().load(fs::path(content) / "sounds.json")) {
            std::fprintf(stderr, "velmar: %s\n", err->c_str());
            return 1;
        }
    }
    registerPlatformComponents(ComponentRegistry::global());
    p.scenes = std::make_unique<SceneRegistry>(content);
    if (auto err = p.scenes->load()) {
        std::fprintf(stderr, "velmar: %s\n", err->c_str());
        return 1;
    }

    // --- Settings store, then the hand-written values of --store.
    std::string dataDir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
    p.store = std::make_unique<SettingsStore>(dataDir);
    if (options.trace) {
        p.store->setWriteObserver([&p](std::string_view key, int value) {
            p.trace.emit("store", nlohmann::ordered_json{{"key", key}, {"value", value}});
        });
    }
    setCurrentSettingsStore(p.store.get());
    for (const std::string& s : options.stores) {
        std::string key, value;
        if (!splitAssignment(s, key, value)) {
            std::fprintf(stderr, "velmar: --store '%s': expected KEY=VALUE\n", s.c_str());
            return 2;
        }
        if (std::string problem = SettingsStore::keyProblem(key); !problem.empty()) {
            std::fprintf(stderr, "velmar: --store '%s': %s\n", s.c_str(), problem.c_str());
            return 2;
        }
        auto v = parseStoreValue(value);
        if (!v) {
            std::fprintf(stderr,
                         "velmar: --store '%s': the value must be a whole number within 32 bits, "
                         "written plainly (e.g. 750 or -3)\n",
                         s.c_str());
            return 2;
        }
        p.store->setInt(key, *v);
    }
    p.store->commit();

    // --- Game state before the first scene.
    for (const std::string& s : options.sets) {
        std::string field, value;
        if (!splitAssignment(s, field, value)) {
            std::fprintf(stderr, "velmar: --set '%s': expected FIELD=VALUE\n", s.c_str());
            return 2;
        }
        if (auto err = VelmarGame::setGlobalField(field, value)) {
            std::fprintf(stderr, "velmar: --set '%s': %s\n", s.c_str(), err->c_str());
            return 2;
        }
    }

    // --- The SDKs: a simulated ad network and a local analytics service. Headless runs
    // move their clocks with the frames, so they replay exactly; windowed runs let them
    // keep real time on their own threads. Neither starts a thread before it is used.
    {
        const TimedWorker::Clock clock =
            options.headless ? TimedWorker::Clock::Virtual : TimedWorker::Clock::Real;
        mainThreadQueue().clear();
        p.adNetwork = std::make_unique<ads::SimulatedAdNetwork>(
            *adsSettings, clock, options.seed.value_or(Random::kDefaultSeed));
        p.analytics = std::make_unique<analytics::LocalAnalytics>(
            dataDir, analytics::AnalyticsApp{"velmar", services().identifier()}, *analyticsSettings,
            clock);
        if (options.trace) {
            p.adNetwork->setTraceSink(
                [&p](nlohmann::ordered_json fields) { p.trace.emit("ad", std::move(fields)); });
            p.analytics->setTraceSink([&p](std::string_view name, const nlohmann::ordered_json& params) {
                p.trace.emit("analytics", nlohmann::ordered_json{{"name", name}, {"params", params}});
            });
        }
        p.adCard = std::make_unique<ads::AdCard>(*p.adNetwork);
        ads::setCurrentAdNetwork(p.adNetwork.get());
        analytics::setCurrentAnalytics(p.analytics.get());
    }

    // --- Scripted input.
    if (!options.inputFile.empty()) {
        auto parsed = InputScript::load(options.inputFile);
        if (!parsed.ok()) {
            std::fprintf(stderr, "velmar: %s\n", parsed.message().c_str());
            return 2;
        }
        p.script = std::move(parsed.script);
    }

    // --- The frame loop's platform hooks. The loop time of a frame is the real time at
    // its end (frame k of a headless run: k/60 s); the trace stamps its lines with it.
    world.addHook(FramePhase::Input, [&p](World& w) { p.trace.setLoopTime(w.time().realTime()); });
    input().attach(world);
    if (p.script) {
        p.script->attach(world, input(), eventSystem(),
                         [&p](const std::string& err) { p.scriptError = err; });
    }
    // The SDKs catch up with the frame's time (headless), then what they reported is
    // handed to the game, before anything of the frame runs.
    world.addHook(FramePhase::Input, [&p](World& w) {
        p.adNetwork->advanceTo(w.time().realTime());
        p.analytics->advanceTo(w.time().realTime());
    });
    mainThreadQueue().attach(world);
    world.addHook(FramePhase::EndOfFrame, [&p](World&) { p.store->commit(); });

    // --- Drawing. A windowed run draws every frame in its window. A headless run that
    // nobody watches builds no draw lists; one asked for a screenshot draws only the world
    // as the run leaves it, on a hidden window, so it stays fast and replays the same.
    RenderSystem::of(world).setDrawing(!options.headless);
    WindowSize drawSize{options.windowWidth, options.windowHeight};
    if (!options.headless) {
        WindowOptions windowOptions;
        windowOptions.width = drawSize.width;
        windowOptions.height = drawSize.height;
        windowOptions.fullscreen = options.fullscreen;
        std::string error;
        p.window = WindowSession::open(world, windowOptions, error);
        if (!p.window) {
            std::fprintf(stderr,
                         "velmar: cannot open the game window: %s; use --headless to run "
                         "without one\n",
                         error.c_str());
            return 1;
        }
        p.window->setOverlay(p.adCard.get());
    } else if (!options.screenshot.empty()) {
        std::string error;
        p.offscreen = GlContext::createOffscreen(drawSize.width, drawSize.height, error);
        if (!p.offscreen) {
            std::fprintf(stderr, "velmar: --screenshot needs a display to draw on: %s\n",
                         error.c_str());
            return 1;
        }
        p.offscreenTarget = GlFramebuffer::create(drawSize.width, drawSize.height, error);
        if (!p.offscreenTarget) {
            std::fprintf(stderr, "velmar: --screenshot: cannot make a %dx%d drawing target: %s\n",
                         drawSize.width, drawSize.height, error.c_str());
            return 1;
        }
        p.offscreenDrawer = FrameDrawer::create(world, error);
        if (!p.offscreenDrawer) {
            std::fprintf(stderr, "velmar: --screenshot: %s\n", error.c_str());
            return 1;
        }
        p.offscreenDrawer->setSize(drawSize);
        p.offscreenDrawer->setOverlay(p.adCard.get());
    }

    // --- The first scene.
    p.sceneManager = std::make_unique<SceneManager>(world, *p.scenes);
    // The virtual clock makes a headless run replay exactly; scene loads must too.
    p.sceneManager->setWaitForBackgroundLoads(options.headless);
    bool untilReached = false;
    p.sceneManager->sceneLoaded.add([&](const std::string& name) {
        if (options.trace) p.trace.emit("scene", nlohmann::ordered_json{{"name", name}});
        if (!options.untilScene.empty() && name == options.untilScene) untilReached = true;
    });
    std::string first = options.scene.empty() ? p.scenes->firstScene() : options.scene;
    if (!p.scenes->has(first)) {
        std::fprintf(stderr, "velmar: no scene named '%s' in this build (scenes: ", first.c_str());
        for (std::size_t i = 0; i < p.scenes->names().size(); ++i) {
            std::fprintf(stderr, "%s%s", i ? ", " : "", p.scenes->names()[i].c_str());
        }
        std::fprintf(stderr, ")\n");
        return 1;
    }
    if (auto err = p.sceneManager->loadFirst(first)) {
        std::fprintf(stderr, "velmar: the first scene cannot load: %s\n", err->c_str());
        return 1;
    }

    // --- Run.
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    Stops stops{options, untilReached, p.scriptError};
    int exitCode = p.window ? runWindowed(stops) : runHeadless(stops);

    // --- The screenshot: the world as the run leaves it.
    if (!options.screenshot.empty()) {
        std::optional<std::string> problem;
        if (p.window) {
            problem = p.window->screenshot(options.screenshot);
        } else {
            p.offscreenTarget->bind();
            p.offscreenDrawer->redraw();
            problem = p.offscreenDrawer->writeScreenshot(options.screenshot);
        }
        if (problem) {
            std::fprintf(stderr, "velmar: --screenshot: %s\n", problem->c_str());
            exitCode = 1;
        }
    }

    // --- Exit: commit, report.
    p.store->commit();
    if (options.trace)
        p.trace.emit("exit", nlohmann::ordered_json{{"state", VelmarGame::globalFieldsToJson()}});
    if (options.dumpTree) {
        std::string tree =
            dumpTree(world).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        std::fwrite(tree.data(), 1, tree.size(), stdout);
        std::fputc('\n', stdout);
    }
    std::fflush(stdout);
    return exitCode;
}

}  // namespace velmar
