// The world the ads tests play in: a fresh game state, app services and settings store,
// the main thread's queue drained at every frame, and the ad objects of the first scene
// built as a scene load builds them (the memory check, the ad manager's object with the
// wrapper and the analytics manager, the ad-loading overlay).
//
// The ad network is either a ScriptedAdNetwork, which notes every call and fires only
// the events a test fires, or the simulated network on the virtual clock. The analytics
// service is the local one over a temporary folder, on the virtual clock as well; both
// clocks follow the world's real time, as in a headless run.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ads/ads_load_canvas.h"
#include "ads/applovin_ads_manager.h"
#include "ads/firebase_manager.h"
#include "ads/pkg_manager.h"
#include "ads/rate_us_link.h"
#include "platform/ads_sdk/ad_event_hub.h"
#include "platform/ads_sdk/simulated_ad_network.h"
#include "platform/analytics_sdk/local_analytics.h"
#include "platform/core/world.h"
#include "platform/store/settings_store.h"

namespace VelmarPkg::adstest {

inline constexpr double kFrame = 1.0 / 60;

// An ad network that does only what the test says: calls are noted ("load interstitial
// intr-unit", "handler rewarded hidden" ...), ads are ready when the test says so, and
// events come when the test fires them (from the test's thread, as an SDK thread would).
class ScriptedAdNetwork : public velmar::ads::AdNetwork {
public:
    void setSdkKey(std::string key) override { note("sdk-key " + key); }
    void setTestDeviceAdvertisingIdentifiers(std::vector<std::string> ids) override;
    void addInitializedHandler(velmar::ads::AdInitializedHandler handler) override;
    void initialize() override { note("initialize"); }
    void addHandler(velmar::ads::AdFormat format, velmar::ads::AdEventKind kind,
                    velmar::ads::AdEventHandler handler) override;
    void load(velmar::ads::AdFormat format, const std::string& unit) override;
    bool isReady(velmar::ads::AdFormat format, const std::string& unit) override;
    void show(velmar::ads::AdFormat format, const std::string& unit) override;

    void fire(velmar::ads::AdFormat format, velmar::ads::AdEventKind kind);
    void reportInitialized() { hub.fireInitialized({}); }
    void setReady(velmar::ads::AdFormat format, bool ready) { ready_[format] = ready; }

    std::vector<std::string> calls;  // in order
    // Calls whose text starts with `prefix`, in order.
    std::vector<std::string> callsStarting(const std::string& prefix) const;
    velmar::ads::AdEventHub hub;

private:
    void note(std::string call) { calls.push_back(std::move(call)); }
    std::map<velmar::ads::AdFormat, bool> ready_;
    std::map<velmar::ads::AdFormat, std::string> units_;
};

// A rate-us dialog that counts how often it was asked to show itself.
class FakeRateUsDialog : public velmar::Behaviour, public RateUsLink {
public:
    int shown = 0;
    void ShowRateusCanvas(bool status) override {
        if (status) ++shown;
    }

protected:
    void awake() override { makeCurrent(*this); }
};

struct AdObjects {
    velmar::GameObject* ramDetector = nullptr;
    velmar::GameObject* pkgManagerObject = nullptr;
    velmar::GameObject* overlayObject = nullptr;
    PkgManager* manager = nullptr;
    ApplovinAdsManager* wrapper = nullptr;
    FirebaseManager* analytics = nullptr;
    AdsLoadCanvas* overlay = nullptr;
};

class AdsWorld {
public:
    enum class Network { Scripted, Simulated };
    // `adsText` and `analyticsText` as --ads and --analytics take them.
    explicit AdsWorld(Network network = Network::Scripted, const std::string& adsText = "",
                      const std::string& analyticsText = "");
    ~AdsWorld();
    AdsWorld(const AdsWorld&) = delete;
    AdsWorld& operator=(const AdsWorld&) = delete;

    // The ad objects of the first scene on a device reporting `memoryMB`; the frame that
    // follows starts them, as after a scene load. Without the wrapper if so asked.
    AdObjects buildAdObjects(int memoryMB = 4096, bool withWrapper = true);

    void frames(int count);
    void untilReal(double seconds);  // frames until real time has reached `seconds`
    double now() { return world.time().realTime(); }

    std::filesystem::path dataDir;
    std::unique_ptr<velmar::SettingsStore> store;
    ScriptedAdNetwork scripted;
    std::unique_ptr<velmar::ads::SimulatedAdNetwork> simulated;
    std::vector<std::string> adTrace;  // the simulated network's trace lines
    std::unique_ptr<velmar::analytics::LocalAnalytics> analytics;
    std::vector<std::string> analyticsTrace;  // "name {params}"
    velmar::World world;
};

}  // namespace VelmarPkg::adstest
