/*
 * Gives scene tests a shared log of lifecycle calls, components to load, and scratch content
 * folders. `Probe` objects append to one process-wide list, which the counting helpers read and
 * which keeps its entries until a caller clears it. `sceneError` registers the component types,
 * then parses and builds a scene, turning a `SceneError` into text.
 */
#include "scene/scene_test_util.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/scene/scene_components.h"

namespace velmar::scenetest {

std::vector<std::string>& events() {
    static std::vector<std::string> e;
    return e;
}

int countEvents(std::string_view prefix) {
    int n = 0;
    for (const auto& e : events()) {
        // `substr` clamps to the entry's length, so a shorter entry just fails to match. The
        // prefix `update:Car` also counts `update:Car2`.
        if (std::string_view(e).substr(0, prefix.size()) == prefix) ++n;
    }
    return n;
}

// `bumps`, `updates` and `targetSetAtAwake` are left out, as they are results for tests to read
// and not scene data.
void Probe::reflect(TypeBuilder<Probe>& t) {
    t.field("speed", &Probe::speed);
    t.field("count", &Probe::count);
    t.field("label", &Probe::label);
    t.field("target", &Probe::target);
    t.field("other", &Probe::other);
    t.field("targets", &Probe::targets);
    t.field("onClick", &Probe::onClick);
    t.field("tint", &Probe::tint);
    t.field("offset", &Probe::offset);
    t.control("Bump", &Probe::bump);
    t.control("AddCount", &Probe::addCount);
}

void Probe::awake() {
    // Sampled at this moment because a later check could not tell whether the reference was set
    // before or after `awake`.
    targetSetAtAwake = static_cast<bool>(target);
    events().push_back("awake:" + gameObject().name());
}
void Probe::onEnable() {
    events().push_back("enable:" + gameObject().name());
}
void Probe::start() {
    events().push_back("start:" + gameObject().name());
}
void Probe::update() {
    ++updates;
    events().push_back("update:" + gameObject().name());
}
void Probe::onDisable() {
    events().push_back("disable:" + gameObject().name());
}
void Probe::onDestroy() {
    events().push_back("destroy:" + gameObject().name());
}

void Plain::reflect(TypeBuilder<Plain>& t) {
    t.field("value", &Plain::value);
}

void TestButton::reflect(TypeBuilder<TestButton>& t) {
    t.field("interactable", &TestButton::interactable);
    t.field("onClick", &TestButton::onClick);
    t.field("onPress", &TestButton::onPress);
    t.field("onRelease", &TestButton::onRelease);
}

void registerTestTypes() {
    // The static's initializer runs once per process, so repeated calls do not add the same names
    // to the global registry again.
    static bool done = [] {
        ComponentRegistry& r = ComponentRegistry::global();
        r.add<Probe>("Probe");
        r.add<Plain>("Plain");
        r.add<TestButton>("Button");
        registerSceneComponents(r);
        return true;
    }();
    (void)done;
}

// Only `SceneError` becomes text; other exceptions reach the test. The world is declared after the
// parsed scene, so it is destroyed first.
std::string sceneError(std::string_view text, PrefabLoader& prefabs, std::string_view file) {
    registerTestTypes();
    try {
        ParsedScene scene = parseScene(text, file, prefabs);
        World world;
        buildScene(world, scene);
    } catch (const SceneError& e) {
        return e.what();
    }
    return "";
}

std::string sceneError(std::string_view text, std::string_view file) {
    // A named local is needed because the other overload takes a non-const reference.
    PrefabLoader none = PrefabLoader::none();
    return sceneError(text, none, file);
}

int countEvent(std::string_view event) {
    return static_cast<int>(std::count(events().begin(), events().end(), event));
}

TempContent::TempContent() {
    static std::atomic<int> serial{0};
    // The process id separates parallel test programs and the serial separates objects within one,
    // giving endings such as `-812-0` and `-812-1`.
    dir_ = std::filesystem::temp_directory_path() /
           ("velmar-scene-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    // Process ids are reused, so a folder left by an earlier run is emptied first.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
}

TempContent::~TempContent() {
    std::error_code ec;
    // The `error_code` overload keeps a failed cleanup from throwing out of the destructor.
    std::filesystem::remove_all(dir_, ec);
}

void TempContent::write(const std::string& relative, std::string_view text) const {
    std::filesystem::path p = dir_ / relative;
    std::filesystem::create_directories(p.parent_path());
    // Truncating makes a second write replace the first, and the stream closes on return, so the
    // file is then ready to read.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void TempContent::remove(const std::string& relative) const {
    std::filesystem::remove(dir_ / relative);
}

}  // namespace velmar::scenetest
