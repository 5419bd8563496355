#include "ads/ads_world.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>

#include "ads/ads_components.h"
#include "ads/ram_detector.h"
#include "platform/app/app_services.h"
#include "platform/app/log.h"
#include "platform/core/main_thread_queue.h"
#include "platform/store/store_access.h"
#include "platform/ui/canvas.h"
#include "state/global_values_fields.h"

namespace VelmarPkg::adstest {

using velmar::ads::AdFormat;
using velmar::ads::AdEventKind;

namespace {

std::filesystem::path freshDir() {
    static std::atomic<int> counter{0};
    auto dir = std::filesystem::temp_directory_path() /
               ("velmar-ads-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    return dir;
}

std::string formatOf(AdFormat f) {
    return std::string(velmar::ads::formatName(f));
}

}  // namespace

// ---- the scripted network -----------------------------------------------------------

void ScriptedAdNetwork::setTestDeviceAdvertisingIdentifiers(std::vector<std::string> ids) {
    std::string text = "test-devices";
    for (const std::string& id : ids) text += " " + id;
    note(text);
}

void ScriptedAdNetwork::addInitializedHandler(velmar::ads::AdInitializedHandler handler) {
    note("init-handler");
    hub.addInitialized(std::move(handler));
}

void ScriptedAdNetwork::addHandler(AdFormat format, AdEventKind kind,
                                   velmar::ads::AdEventHandler handler) {
    note("handler " + formatOf(format) + " " + std::string(velmar::ads::eventName(kind)));
    hub.add(format, kind, std::move(handler));
}

void ScriptedAdNetwork::load(AdFormat format, const std::string& unit) {
    units_[format] = unit;
    note("load " + formatOf(format) + " " + unit);
}

bool ScriptedAdNetwork::isReady(AdFormat format, const std::string& unit) {
    units_[format] = unit;
    note("ready? " + formatOf(format));
    return ready_[format];
}

void ScriptedAdNetwork::show(AdFormat format, const std::string& unit) {
    ready_[format] = false;
    note("show " + formatOf(format) + " " + unit);
}

void ScriptedAdNetwork::fire(AdFormat format, AdEventKind kind) {
    velmar::ads::AdEvent e;
    e.format = format;
    e.kind = kind;
    e.adUnitId = units_[format];
    hub.fire(e);
}

std::vector<std::string> ScriptedAdNetwork::callsStarting(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& c : calls) {
        if (c.rfind(prefix, 0) == 0) found.push_back(c);
    }
    return found;
}

// ---- the world ----------------------------------------------------------------------

AdsWorld::AdsWorld(Network network, const std::string& adsText, const std::string& analyticsText)
    : dataDir(freshDir()), store(std::make_unique<velmar::SettingsStore>(dataDir)) {
    VelmarGame::resetGlobalValues();
    velmar::resetServices();
    resetAdsLaunch();
    velmar::log::setEnabled(true);
    velmar::mainThreadQueue().clear();
    velmar::setCurrentSettingsStore(store.get());
    std::string error;
    auto adsSettings = velmar::ads::parseAdsSettings(adsText, error);
    EXPECT_TRUE(adsSettings) << error;
    auto analyticsSettings = velmar::analytics::parseAnalyticsSettings(analyticsText, error);
    EXPECT_TRUE(analyticsSettings) << error;
    if (network == Network::Simulated) {
        simulated = std::make_unique<velmar::ads::SimulatedAdNetwork>(
            adsSettings.value_or(velmar::ads::SimulatedAdsSettings{}), velmar::TimedWorker::Clock::Virtual, 3);
        simulated->setTraceSink([this](nlohmann::ordered_json line) { adTrace.push_back(line.dump()); });
        velmar::ads::setCurrentAdNetwork(simulated.get());
    } else {
        velmar::ads::setCurrentAdNetwork(&scripted);
    }
    analytics = std::make_unique<velmar::analytics::LocalAnalytics>(
        dataDir, velmar::analytics::AnalyticsApp{"velmar", "com.velmar.test"},
        analyticsSettings.value_or(velmar::analytics::LocalAnalyticsSettings{}),
        velmar::TimedWorker::Clock::Virtual);
    analytics->setTraceSink([this](std::string_view name, const nlohmann::ordered_json& params) {
        analyticsTrace.push_back(std::string(name) + " " + params.dump());
    });
    velmar::analytics::setCurrentAnalytics(analytics.get());
    // As in a headless run: the SDKs catch up with the frame, then their reports are taken.
    world.addHook(velmar::FramePhase::Input, [this](velmar::World& w) {
        if (simulated) simulated->advanceTo(w.time().realTime());
        analytics->advanceTo(w.time().realTime());
    });
    velmar::mainThreadQueue().attach(world);
}

AdsWorld::~AdsWorld() {
    for (velmar::GameObject* root : world.roots()) world.destroyImmediate(root);
    velmar::ads::setCurrentAdNetwork(nullptr);
    velmar::analytics::setCurrentAnalytics(nullptr);
    simulated.reset();
    analytics.reset();
    velmar::mainThreadQueue().clear();
    velmar::setCurrentSettingsStore(nullptr);
    resetAdsLaunch();
    velmar::log::setEnabled(true);
    velmar::resetServices();
    VelmarGame::resetGlobalValues();
    std::filesystem::remove_all(dataDir);
}

AdObjects AdsWorld::buildAdObjects(int memoryMB, bool withWrapper) {
    velmar::services().setSystemMemoryOverride(memoryMB);
    AdObjects o;
    velmar::World::BuildScope scope(world);
    o.ramDetector = world.createObject("RamDetector");
    auto* detector = o.ramDetector->addComponent<RamDetector>();
    o.pkgManagerObject = world.createObject("PkgManager");
    o.pkgManagerObject->setActive(false);
    o.manager = o.pkgManagerObject->addComponent<PkgManager>();
    if (withWrapper) {
        o.wrapper = o.pkgManagerObject->addComponent<ApplovinAdsManager>();
        o.wrapper->sdkKeyId = "key";
        o.wrapper->testDeviceId = "device";
        o.wrapper->intrId = "intr-unit";
        o.wrapper->rewardedId = "rewarded-unit";
    }
    o.analytics = o.pkgManagerObject->addComponent<FirebaseManager>();
    o.overlayObject = world.createObject("AdsLoadCanvas");
    o.overlayObject->setActive(false);
    velmar::Canvas* canvas = o.overlayObject->addComponent<velmar::Canvas>();
    canvas->setEnabled(false);
    o.overlay = o.overlayObject->addComponent<AdsLoadCanvas>();
    detector->pkgManager = o.pkgManagerObject;
    detector->adsLoadCanvas = o.overlayObject;
    return o;
}

void AdsWorld::frames(int count) {
    for (int i = 0; i < count; ++i) world.runFrame(kFrame);
}

void AdsWorld::untilReal(double seconds) {
    while (world.time().realTime() < seconds - 1e-9) world.runFrame(kFrame);
}

}  // namespace VelmarPkg::adstest
