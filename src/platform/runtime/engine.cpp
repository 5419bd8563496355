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
#include "platform/audio/audio_system.h"
#include "platform/core/component_registry.h"
#include "platform/core/main_thread_queue.h"
#include "platform/core/world.h"
#include "platform/gl/gl_context.h"
#include "platform/gl/gl_framebuffer.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/render/render_system.h"
#include "platform/runtime/component_types.h"
#include "platform/runtime/content_tables.h"
#include "platform/runtime/session_recorder.h"
#include "platform/runtime/trace.h"
#include "platform/runtime/tree_dump.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_registry.h"
#include "platform/store/data_dir_lock.h"
#include "platform/store/settings_store.h"
#include "platform/store/store_access.h"
#include "platform/store/store_file.h"
#include "platform/ui/event_system.h"
#include "platform/ui/pointer_router.h"
#include "platform/ui/ui_system.h"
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

// One line on stderr, as every set-up failure reports itself.
void say(const std::string& line) {
    std::fprintf(stderr, "velmar: %s\n", line.c_str());
}

}  // namespace

struct Engine::Parts {
    World world;
    // Drawing: the game window, or for a headless screenshot a hidden one of its own.
    std::unique_ptr<WindowSession> window;
    std::unique_ptr<GlContext> offscreen;
    std::unique_ptr<GlFramebuffer> offscreenTarget;
    std::unique_ptr<FrameDrawer> offscreenDrawer;
    std::string content;                // the content folder in use
    std::string dataDir;                // the data directory in use
    std::optional<DataDirLock> lock;    // held from before the store loads until exit
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<SceneRegistry> scenes;
    std::unique_ptr<SceneManager> sceneManager;
    std::optional<InputScript> script;
    // Replaying a recording: its steps drive the clock; a window's is fed between frames.
    bool replay = false;
    bool replayFedBetweenFrames = false;
    std::vector<std::pair<std::string, int>> replayStore;  // the saved values it starts from
    fs::path scratchDir;                                   // a replay's data directory
    std::unique_ptr<SessionRecorder> recorder;             // --record
    Trace trace;
    std::string scriptError;
    bool untilReached = false;  // the --until-scene scene has loaded
    // The two SDKs' local stand-ins, and the simulated network's full-screen ad.
    std::optional<ads::SimulatedAdsSettings> adsSettings;
    std::optional<analytics::LocalAnalyticsSettings> analyticsSettings;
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
    if (p.store) p.store->finalCommit();
    p.sceneManager.reset();
    setCurrentSettingsStore(nullptr);
    input().setFeedObserver(nullptr);
    log::setSink(nullptr);
    // A replay's scratch data directory goes with it, once nothing is open in it.
    if (!p.scratchDir.empty()) {
        p.store.reset();
        p.analytics.reset();
        p.lock.reset();
        std::error_code ec;
        fs::remove_all(p.scratchDir, ec);
    }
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
    const Parts& parts;
    bool now() const {
        return parts.untilReached || services().quitRequested() || gStopSignal;
    }
    // The error of a script line that failed this frame, logged: it ends the run.
    bool scriptFailed() const {
        if (parts.scriptError.empty()) return false;
        log::error(parts.scriptError);
        return true;
    }
};

int Engine::run(const RunOptions& given) {
    RunOptions options = given;
    if (std::optional<int> failed = readScript(options)) return *failed;
    if (std::optional<int> failed = setUp(options)) return *failed;
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    Stops stops{options, *parts_};
    int exitCode = parts_->window ? runWindowed(stops) : runHeadless(stops);
    return finish(options, exitCode);
}

// ---- set-up ------------------------------------------------------------------------

std::optional<int> Engine::setUp(const RunOptions& options) {
    // In order: each step may rely on those before it.
    static constexpr Step kSteps[] = {
        &Engine::setUpOutput,   &Engine::loadContent,    &Engine::openStore,
        &Engine::startServices, &Engine::setGameState,   &Engine::startRecording,
        &Engine::hookFrameLoop, &Engine::openDrawing,    &Engine::loadFirstScene,
    };
    for (Step step : kSteps) {
        if (std::optional<int> failed = (this->*step)(options)) return failed;
    }
    return std::nullopt;
}

// Plain log lines on stderr, or every line as JSON with --trace; options that are
// checked before anything is loaded.
std::optional<int> Engine::setUpOutput(const RunOptions& options) {
    Parts& p = *parts_;
    if (options.trace) {
        // A trace is for watching everything the game does, its debug lines included
        // (the layer of each thing the car hits, say); plain runs keep to info and up.
        log::setMinimumLevel(log::Level::Debug);
        log::setSink([&p](log::Level level, std::string_view text) {
            p.trace.emit("log",
                         nlohmann::ordered_json{{"level", log::levelName(level)}, {"text", text}});
        });
        p.world.time().setScaleObserver([&p](float scale) {
            p.trace.emit("timescale", nlohmann::ordered_json{{"value", scale}});
        });
    }
    // The SDKs' behaviour (the command line has checked both settings already).
    std::string settingsError;
    p.adsSettings = ads::parseAdsSettings(options.ads, settingsError);
    p.analyticsSettings = analytics::parseAnalyticsSettings(options.analytics, settingsError);
    if (!p.adsSettings || !p.analyticsSettings) {
        say((p.adsSettings ? "--analytics: " : "--ads: ") + settingsError);
        return 2;
    }
    // A screenshot that could not be written would only be found out after the whole run.
    if (!options.screenshot.empty()) {
        if (auto problem = screenshotPathProblem(options.screenshot)) {
            say("--screenshot: " + *problem);
            return 1;
        }
    }
    // Application services. A headless run opens no URLs, it only logs them.
    services().setHeadless(options.headless);
    if (options.memoryMb) services().setSystemMemoryOverride(*options.memoryMb);
    random().seed(options.seed.value_or(Random::kDefaultSeed));
    return std::nullopt;
}

// The content tables, the starting quality level, the component types and the scenes.
std::optional<int> Engine::loadContent(const RunOptions& options) {
    Parts& p = *parts_;
    p.content = options.contentDir.empty() ? findBuiltInContent() : options.contentDir;
    if (!fs::is_directory(p.content)) {
        say("content folder '" + p.content + "' does not exist");
        return 1;
    }
    if (auto error = loadContentTables(p.content, p.world)) {
        say(*error);
        return 1;
    }
    if (options.quality) {
        const QualitySettings& table = services().qualityTable();
        if (*options.quality < 0 || *options.quality >= table.count()) {
            std::string names;
            for (int i = 0; i < table.count(); ++i)
                names += (i ? ", " : "") + table.level(i)->name;
            say("--quality " + std::to_string(*options.quality) + ": this build's levels are 0 to " +
                std::to_string(table.count() - 1) + " (" + names + ")");
            return 2;
        }
        services().setQualityLevel(*options.quality);
    }
    registerPlatformComponents(ComponentRegistry::global());
    p.scenes = std::make_unique<SceneRegistry>(p.content);
    if (auto err = p.scenes->load()) {
        say(*err);
        return 1;
    }
    if (!options.untilScene.empty() && !p.scenes->has(options.untilScene)) {
        say("--until-scene '" + options.untilScene + "': no such scene in this build (scenes: " +
            p.scenes->namesText() + ")");
        return 2;
    }
    return std::nullopt;
}

// The data directory's lock, the settings store, then the hand-written values of --store.
std::optional<int> Engine::openStore(const RunOptions& options) {
    Parts& p = *parts_;
    p.dataDir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
    if (p.replay) {
        // A replay plays from the recording's saved values and never writes over a
        // player's game: on a scratch directory, or on an empty one it is given.
        if (options.dataDir.empty()) {
            std::string scratch = (fs::temp_directory_path() / "velmar-replay-XXXXXX").string();
            if (!::mkdtemp(scratch.data())) {
                say("cannot make a scratch data directory for the replay in " +
                    fs::temp_directory_path().string());
                return 1;
            }
            p.scratchDir = scratch;
            p.dataDir = scratch;
        } else if (std::error_code ec; fs::exists(fs::symlink_status(
                       fs::path(p.dataDir) / std::string(SettingsStore::kFileName), ec))) {
            say("--input " + options.inputFile + " is a recording, which replays from its own "
                "saved values: the data directory " + p.dataDir +
                " holds a game already; give it an empty --data-dir or none");
            return 2;
        }
    }
    const std::string& dataDir = p.dataDir;
    // Before anything in the directory is read or written: a second copy of the game
    // leaves it exactly as it found it.
    p.lock = DataDirLock::acquire(dataDir);
    if (p.lock->state() == DataDirLock::State::Busy) {
        say("the data directory " + dataDir +
            " is in use by another copy of the game; close that one first, or start this one "
            "with its own --data-dir");
        return 1;
    }
    if (p.lock->state() == DataDirLock::State::Unavailable) {
        log::warn("data directory " + dataDir + ": cannot lock it (" + p.lock->problem() +
                  "); a second copy of the game started on it could overwrite this one's saves");
    }
    p.store = std::make_unique<SettingsStore>(dataDir);
    // Failed commits back off on the loop's clock (virtual in a headless run), so that a
    // headless run's trace stays the same however fast the machine is.
    p.store->setClock([&p] { return p.world.time().realTime(); });
    for (const auto& [key, value] : p.replayStore) p.store->setInt(key, value);
    if (options.trace) {
        p.store->setWriteObserver([&p](std::string_view key, int value) {
            p.trace.emit("store", nlohmann::ordered_json{{"key", key}, {"value", value}});
        });
    }
    setCurrentSettingsStore(p.store.get());
    for (const std::string& s : options.stores) {
        std::string key, value;
        if (!splitAssignment(s, key, value)) {
            say("--store '" + s + "': expected KEY=VALUE");
            return 2;
        }
        if (std::string problem = SettingsStore::keyProblem(key); !problem.empty()) {
            say("--store '" + s + "': " + problem);
            return 2;
        }
        auto v = parseStoreValue(value);
        if (!v) {
            say("--store '" + s +
                "': the value must be a whole number within 32 bits, written plainly (e.g. 750 "
                "or -3)");
            return 2;
        }
        p.store->setInt(key, *v);
    }
    p.store->commit();
    return std::nullopt;
}

// The SDKs: a simulated ad network and a local analytics service (its log goes to the
// data directory, so after the lock). Headless runs move their clocks with the frames, so
// they replay exactly; windowed runs let them keep real time on their own threads.
// Neither starts a thread before it is used.
std::optional<int> Engine::startServices(const RunOptions& options) {
    Parts& p = *parts_;
    // A recorded window session runs them on the loop's clock too, so that a replay
    // meets their events at the same frames.
    const TimedWorker::Clock clock = options.headless || !options.recordFile.empty()
                                         ? TimedWorker::Clock::Virtual
                                         : TimedWorker::Clock::Real;
    mainThreadQueue().clear();
    p.adNetwork = std::make_unique<ads::SimulatedAdNetwork>(
        *p.adsSettings, clock, options.seed.value_or(Random::kDefaultSeed));
    p.analytics = std::make_unique<analytics::LocalAnalytics>(
        p.dataDir, analytics::AnalyticsApp{"velmar", services().identifier()},
        *p.analyticsSettings, clock);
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
    return std::nullopt;
}

// Game-state fields before the first scene (--set).
std::optional<int> Engine::setGameState(const RunOptions& options) {
    for (const std::string& s : options.sets) {
        std::string field, value;
        if (!splitAssignment(s, field, value)) {
            say("--set '" + s + "': expected FIELD=VALUE");
            return 2;
        }
        if (auto err = VelmarGame::setGlobalField(field, value)) {
            say("--set '" + s + "': " + *err);
            return 2;
        }
    }
    return std::nullopt;
}

// The scripted input, read first: a recording brings the options its run was started
// with, and replays headless from the saved values it started from.
std::optional<int> Engine::readScript(RunOptions& options) {
    Parts& p = *parts_;
    if (options.inputFile.empty()) return std::nullopt;
    auto parsed = InputScript::load(options.inputFile);
    if (!parsed.ok()) {
        say(parsed.message());
        return 2;
    }
    p.script = std::move(parsed.script);
    const std::optional<RecordedSession>& session = p.script->session();
    if (!session) return std::nullopt;

    const std::string what = "--input " + options.inputFile + " is a recording";
    if (!options.headless) {
        say(what + ": it replays headless; add --headless");
        return 2;
    }
    if (!options.recordFile.empty()) {
        say(what + ": a replay is not recorded again; drop --record");
        return 2;
    }
    // What the recording brings may not be given again.
    const std::pair<const char*, bool> brought[] = {
        {"--seed", options.seed.has_value()},      {"--scene", !options.scene.empty()},
        {"--set", !options.sets.empty()},          {"--store", !options.stores.empty()},
        {"--memory-mb", options.memoryMb.has_value()}, {"--quality", options.quality.has_value()},
        {"--ads", !options.ads.empty()},           {"--analytics", !options.analytics.empty()},
    };
    for (const auto& [name, given] : brought) {
        if (given) {
            say(what + ": it brings its own " + name + "; drop it");
            return 2;
        }
    }
    options.seed = session->seed;
    options.scene = session->scene;
    options.sets = session->sets;
    options.memoryMb = session->memoryMb;
    options.quality = session->quality;
    options.ads = session->ads;
    options.analytics = session->analytics;
    p.replay = true;
    p.replayFedBetweenFrames = session->source == RecordedSession::Source::Window;
    p.replayStore = session->store;
    return std::nullopt;
}

// --record: the session as it starts (seed, first scene, fields set, saved values, the
// memory and quality the game was given), then the recorder listens to the window's
// devices (or, headless, to the run's own script).
std::optional<int> Engine::startRecording(const RunOptions& options) {
    Parts& p = *parts_;
    if (options.recordFile.empty()) return std::nullopt;
    std::string error;
    p.recorder = SessionRecorder::create(options.recordFile, error);
    if (!p.recorder) {
        say("--record: " + error);
        return 1;
    }
    RecordedSession session;
    session.source =
        options.headless ? RecordedSession::Source::Headless : RecordedSession::Source::Window;
    session.seed = options.seed.value_or(Random::kDefaultSeed);
    session.scene = options.scene.empty() ? p.scenes->firstScene() : options.scene;
    session.sets = options.sets;
    for (const auto& [key, value] : p.store->values()) session.store.emplace_back(key, value);
    session.memoryMb = services().systemMemoryMB();
    session.quality = services().qualityLevel();
    session.ads = options.ads;
    session.analytics = options.analytics;
    p.recorder->start(session);
    SessionRecorder& recorder = *p.recorder;
    if (options.headless) {
        if (p.script) recorder.scriptLines(p.script->lines());
        return std::nullopt;
    }
    input().setFeedObserver([&recorder](const Input::Fed& e) { recorder.fed(e); });
    PointerRouter::of(p.world).setObserver(
        [&recorder](bool down, Vec2 at) { recorder.pointer(down, at); });
    return std::nullopt;
}

// The frame loop's platform hooks. The loop time of a frame is the real time at its end
// (frame k of a headless run: k/60 s); the trace stamps its lines with it.
std::optional<int> Engine::hookFrameLoop(const RunOptions&) {
    Parts& p = *parts_;
    World& world = p.world;
    world.addHook(FramePhase::Input, [&p](World& w) { p.trace.setLoopTime(w.time().realTime()); });
    input().attach(world);
    if (p.script) {
        // Pointer lines press the interface as the window's presses do; screen lines size it.
        p.script->setOutlets(ScriptOutlets{
            [&world](bool down, Vec2 at) {
                if (down) {
                    PointerRouter::of(world).pressed(at);
                } else {
                    PointerRouter::of(world).released(at);
                }
            },
            [&world](Vec2 size) { world.extension<UiSystem>().setScreenSize(size); }});
        // A window's recording is fed between frames by the loop, as its window did.
        if (!p.replayFedBetweenFrames) {
            p.script->attach(world, input(), eventSystem(),
                             [&p](const std::string& err) { p.scriptError = err; });
        }
    }
    // The SDKs catch up with the frame's time (headless), then what they reported is
    // handed to the game, before anything of the frame runs.
    world.addHook(FramePhase::Input, [&p](World& w) {
        p.adNetwork->advanceTo(w.time().realTime());
        p.analytics->advanceTo(w.time().realTime());
    });
    mainThreadQueue().attach(world);
    // The router of pointer presses to the interface, at the same place among the input
    // phase's hooks in a window, headless and in a replay.
    PointerRouter::of(world);
    // Every frame's changes are committed at its end; while saving fails, the store backs
    // off instead of trying (and logging) at every frame.
    world.addHook(FramePhase::EndOfFrame, [&p](World&) { p.store->commitWhenDue(); });
    return std::nullopt;
}

// A windowed run draws every frame in its window. A headless run that nobody watches
// builds no draw lists; one asked for a screenshot draws only the world as the run
// leaves it, on a hidden window, so it stays fast and replays the same.
std::optional<int> Engine::openDrawing(const RunOptions& options) {
    Parts& p = *parts_;
    World& world = p.world;
    RenderSystem::of(world).setDrawing(!options.headless);
    world.extension<UiSystem>().setCollecting(!options.headless);
    WindowSize drawSize{options.windowWidth, options.windowHeight};
    std::string error;
    if (!options.headless) {
        WindowOptions windowOptions;
        windowOptions.width = drawSize.width;
        windowOptions.height = drawSize.height;
        windowOptions.fullscreen = options.fullscreen;
        p.window = WindowSession::open(world, windowOptions, error);
        if (!p.window) {
            say("cannot open the game window: " + error + "; use --headless to run without one");
            return 1;
        }
        p.window->setOverlay(p.adCard.get());
        if (options.trace) {
            // Each sound's first sample in the device's stream ("at": seconds into it), so a
            // capture of the stream lines up with the loop's clock.
            world.extension<AudioSystem>().backend().setOnsetObserver([&p](const SoundOnset& o) {
                p.trace.emit("sound", nlohmann::ordered_json{
                                          {"path", o.path},
                                          {"clip", o.clip},
                                          {"asked", o.asked},
                                          {"frame", o.frame},
                                          {"at", static_cast<double>(o.frame) / o.rate}});
            });
        }
        return std::nullopt;
    }
    if (options.screenshot.empty()) return std::nullopt;
    p.offscreen = GlContext::createOffscreen(drawSize.width, drawSize.height, error);
    if (!p.offscreen) {
        say("--screenshot needs a display to draw on: " + error);
        return 1;
    }
    p.offscreenTarget = GlFramebuffer::create(drawSize.width, drawSize.height, error);
    if (!p.offscreenTarget) {
        say("--screenshot: cannot make a " + std::to_string(drawSize.width) + "x" +
            std::to_string(drawSize.height) + " drawing target: " + error);
        return 1;
    }
    p.offscreenDrawer = FrameDrawer::create(world, error);
    if (!p.offscreenDrawer) {
        say("--screenshot: " + error);
        return 1;
    }
    p.offscreenDrawer->setSize(drawSize);
    p.offscreenDrawer->setOverlay(p.adCard.get());
    return std::nullopt;
}

std::optional<int> Engine::loadFirstScene(const RunOptions& options) {
    Parts& p = *parts_;
    p.sceneManager = std::make_unique<SceneManager>(p.world, *p.scenes);
    // The virtual clock makes a headless run replay exactly; scene loads must too, and
    // so must a recorded window's.
    p.sceneManager->setWaitForBackgroundLoads(options.headless || !options.recordFile.empty());
    p.sceneManager->sceneLoaded.add([&p, &options](const std::string& name) {
        if (options.trace) p.trace.emit("scene", nlohmann::ordered_json{{"name", name}});
        if (!options.untilScene.empty() && name == options.untilScene) p.untilReached = true;
    });
    std::string first = options.scene.empty() ? p.scenes->firstScene() : options.scene;
    if (!p.scenes->has(first)) {
        say("no scene named '" + first + "' in this build (scenes: " + p.scenes->namesText() +
            ")");
        return 1;
    }
    if (auto err = p.sceneManager->loadFirst(first)) {
        say("the first scene cannot load: " + *err);
        return 1;
    }
    return std::nullopt;
}

// ---- the loops ---------------------------------------------------------------------

// One frame of `step` seconds. A window's recording being replayed feeds the frame's
// events first, between frames, as its window did; the recorder learns which frame the
// events it heard belong to.
void Engine::stepFrame(double step) {
    Parts& p = *parts_;
    World& world = p.world;
    const double frameTime = world.time().realTime() + std::max(0.0, step);  // as Time adds it
    if (p.replayFedBetweenFrames) p.script->feedFrame(frameTime, input());
    if (p.recorder) p.recorder->frame(step, frameTime, world.extension<UiSystem>().screenSize());
    world.runFrame(step);
}

// The virtual clock: exactly 1/60 s a frame, as fast as the machine runs; a replay's
// frames take the steps its recording gives, and it ends where the recording does.
int Engine::runHeadless(const Stops& stops) {
    const RunOptions& options = stops.options;
    const std::vector<double>* steps = parts_->replay ? &parts_->script->steps() : nullptr;
    long long frameLimit = -1;
    if (options.frames) frameLimit = *options.frames;
    if (options.seconds)
        frameLimit = static_cast<long long>(std::llround(*options.seconds / kHeadlessFrame));
    if (steps) {
        const auto recorded = static_cast<long long>(steps->size());
        frameLimit = frameLimit < 0 ? recorded : std::min(frameLimit, recorded);
    }
    for (long long frame = 0; frameLimit < 0 || frame < frameLimit; ++frame) {
        if (stops.now()) break;
        stepFrame(steps ? (*steps)[static_cast<std::size_t>(frame)] : kHeadlessFrame);
        if (stops.scriptFailed()) return 1;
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
        if (stops.now()) break;
        // What the devices feed now counts for the coming frame; a recorder hears it.
        if (p.recorder) p.recorder->setCapturing(true);
        const bool open = window.pumpEvents();
        if (p.recorder) p.recorder->setCapturing(false);
        if (!open) break;
        window.beginFrame();
        Clock::time_point now = Clock::now();
        const double step = std::chrono::duration<double>(now - last).count();
        // A frame longer than the game's clamp (the machine stalled, or a load) loses game
        // time that real time keeps: scripted input stamped with real time then lands
        // later in the game than on the virtual clock. The trace says so, with how long.
        if (step > Time::kMaximumDelta && options.trace)
            p.trace.emit("stall", nlohmann::ordered_json{{"real", step},
                                                         {"kept", Time::kMaximumDelta}});
        stepFrame(step);
        last = now;
        if (stops.scriptFailed()) return 1;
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

// ---- the finish --------------------------------------------------------------------

int Engine::finish(const RunOptions& options, int exitCode) {
    Parts& p = *parts_;
    // The screenshot: the world as the run leaves it.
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
            say("--screenshot: " + *problem);
            exitCode = 1;
        }
    }
    // The last try to save: a run whose progress is lost does not end as a success.
    if (!p.store->finalCommit() && exitCode == 0) exitCode = 1;
    if (p.recorder) {
        std::string error;
        if (!p.recorder->finish(error)) {
            say("--record: " + error);
            if (exitCode == 0) exitCode = 1;
        }
    }
    if (options.trace)
        p.trace.emit("exit", nlohmann::ordered_json{{"state", VelmarGame::globalFieldsToJson()}});
    if (options.dumpTree) {
        std::string tree =
            dumpTree(p.world).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        std::fwrite(tree.data(), 1, tree.size(), stdout);
        std::fputc('\n', stdout);
    }
    std::fflush(stdout);
    return exitCode;
}

}  // namespace velmar
