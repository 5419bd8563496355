// The screens tests' world.
#include "screens/screens_world.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>

#include "platform/app/app_services.h"
#include "platform/app/random.h"
#include "platform/audio/audio_components.h"
#include "platform/core/component_registry.h"
#include "platform/input/input.h"
#include "platform/store/store_access.h"
#include "platform/ui/event_system.h"
#include "screens/audio.h"
#include "screens/screen_components.h"
#include "state/global_values_fields.h"

namespace VelmarGame::screentest {

namespace {

// Sets up and tears down the process-wide state that one screen test runs on: game values, app
// services, input, event system and current settings store. Because that state is shared, only one
// ScreensWorld should exist at a time. Its store folder is named by process id and a counter, so
// parallel runs and successive worlds stay apart. Tests then move the clock in fixed kFrame steps,
// which makes load times repeatable.
std::filesystem::path freshStoreDir() {
    static std::atomic<int> counter{0};
    auto dir = std::filesystem::temp_directory_path() /
               ("velmar-screens-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // A folder left by an earlier process with the same id would otherwise bring its saved values
    // into this test.
    std::filesystem::remove_all(dir);
    return dir;
}

}  // namespace

// Members initialize in the order the header declares them, so storeDir must stay declared before
// store, which opens that folder.
ScreensWorld::ScreensWorld()
    : storeDir(freshStoreDir()),
      store(std::make_unique<velmar::SettingsStore>(storeDir)),
      registry(std::string(VELMAR_SOURCE_DIR) + "/tests/screens/fixtures") {
    resetGlobalValues();
    velmar::resetServices();
    velmar::resetInput();
    velmar::resetEventSystem();
    velmar::random().seed(velmar::Random::kDefaultSeed);
    VelmarUI::Audio::Instance.reset();
    velmar::setCurrentSettingsStore(store.get());
    velmar::registerAudioComponents(velmar::ComponentRegistry::global());
    registerScreenComponents(velmar::ComponentRegistry::global());
    velmar::input().attach(world);
    auto error = registry.load();
    // The message is streamed only when the check fails, so *error is read only when there is an
    // error.
    EXPECT_FALSE(error) << *error;
    scenes = std::make_unique<velmar::SceneManager>(world, registry);
    scenes->setWaitForBackgroundLoads(true);  // a load lands in the frame it was asked for
    scenes->sceneLoaded.add([this](const std::string& name) { loaded.push_back(name); });
}

ScreensWorld::~ScreensWorld() {
    // The current store is a plain pointer to a member, so it is cleared here, before store is
    // destroyed after this body.
    velmar::setCurrentSettingsStore(nullptr);
    velmar::resetEventSystem();
    velmar::resetInput();
    velmar::resetServices();
    resetGlobalValues();
    std::filesystem::remove_all(storeDir);
}

velmar::GameObject* ScreensWorld::object(const std::string& name, velmar::GameObject* parent,
                                         bool active) {
    velmar::GameObject* o = world.createObject(name, parent);
    o->setActive(active);
    return o;
}

velmar::Handle<velmar::AudioClip> ScreensWorld::clip(const std::string& name, double seconds) {
    auto samples = static_cast<std::size_t>(seconds * velmar::AudioClip::kSampleRate);
    // Held by unique_ptr so that a clip keeps its address when clips_ grows, as the handle is made
    // from that address.
    clips_.push_back(std::make_unique<velmar::AudioClip>(name, std::vector<float>(samples, 0.1f)));
    return velmar::Handle<velmar::AudioClip>(clips_.back().get());
}

void ScreensWorld::frames(int count) {
    for (int i = 0; i < count; ++i) world.runFrame(kFrame);
}

// The small tolerance absorbs rounding in summed frame times: 0.2 s is 12 frames, and a sum a hair
// short of it would otherwise run a 13th. A time already reached runs no frame.
void ScreensWorld::untilReal(double seconds) {
    while (world.time().realTime() < seconds - 1e-9) world.runFrame(kFrame);
}

}  // namespace VelmarGame::screentest
