// AdNetwork: what the game asks of an ad network SDK, and the events it reports.
//
// The SDK is set up with the account's SDK key and a list of test devices, then
// initialised; it reports once per initialise call, later, that it is ready. Per ad
// unit it loads full-screen ads of two formats (interstitials and rewarded ads), says
// whether one is ready and shows it. What happens to an ad comes back as events:
//
//   loaded, load failed             a load ended (the ad is ready, or there is none)
//   displayed, failed to display    a show began, or could not
//   clicked                         the viewer clicked the ad
//   hidden                          the viewer closed the ad
//   revenue paid                    the impression was paid for
//   reward received                 a rewarded ad was watched long enough to earn it
//
// SDKs deliver their events on threads of their own: handlers are called on whatever
// thread the SDK reports from, and must hand the event to the main thread themselves
// (main_thread_queue.h) before they touch the game. Handlers may be added at any time;
// each event goes to the handlers of its format and kind, in the order they were added.
//
// The calls themselves are made from the main thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::ads {

enum class AdFormat { Interstitial, Rewarded };
enum class AdEventKind {
    Loaded,
    LoadFailed,
    Displayed,
    DisplayFailed,
    Clicked,
    Hidden,
    RevenuePaid,
    RewardReceived,
};

std::string_view formatName(AdFormat format);  // "interstitial", "rewarded"
std::string_view eventName(AdEventKind kind);  // "loaded", "load-failed", ...

// Why a load or a show did not work.
enum class AdErrorCode {
    None,
    NoFill,          // the network had no ad for the unit
    NotInitialized,  // asked before the SDK reported it was initialised
    NotReady,        // shown with no ad loaded for the unit
    AlreadyShowing,  // another full-screen ad is on the screen
    DisplayFailed,   // the ad could not be put on the screen
};
std::string_view errorName(AdErrorCode code);  // "no-fill", ...

struct AdInfo {  // the ad an event is about
    std::string adUnitId;
    std::string networkName;  // which demand source filled it
    double revenue = 0;       // revenue paid: what the impression earned, in dollars
};

struct AdError {
    AdErrorCode code = AdErrorCode::None;
    std::string message;
};

struct AdReward {  // reward received: what the ad unit pays, as configured on the network
    std::string label;
    int amount = 0;
};

struct AdEvent {
    AdFormat format = AdFormat::Interstitial;
    AdEventKind kind = AdEventKind::Loaded;
    std::string adUnitId;
    AdInfo info;     // loaded, displayed, clicked, hidden, revenue paid, reward received
    AdError error;   // load failed, failed to display
    AdReward reward;  // reward received
};

struct AdSdkConfiguration {  // what the SDK reports with its initialisation
    bool testDevice = false;  // this device is on the test-device list
};

using AdEventHandler = std::function<void(const AdEvent&)>;
using AdInitializedHandler = std::function<void(const AdSdkConfiguration&)>;

class AdNetwork {
public:
    virtual ~AdNetwork() = default;

    virtual void setSdkKey(std::string key) = 0;
    virtual void setTestDeviceAdvertisingIdentifiers(std::vector<std::string> ids) = 0;
    // Called (on the SDK's thread) when an initialisation has finished.
    virtual void addInitializedHandler(AdInitializedHandler handler) = 0;
    virtual void initialize() = 0;  // reports once, later

    virtual void addHandler(AdFormat format, AdEventKind kind, AdEventHandler handler) = 0;
    virtual void load(AdFormat format, const std::string& adUnitId) = 0;
    virtual bool isReady(AdFormat format, const std::string& adUnitId) = 0;
    virtual void show(AdFormat format, const std::string& adUnitId) = 0;  // no placement, no data
};

// The network of the running game: null before the runner (or a test) sets one, and in
// a run that has none; the game's ad code then does nothing.
AdNetwork* currentAdNetwork();
void setCurrentAdNetwork(AdNetwork* network);

}  // namespace velmar::ads
