// The analytics events: start-up, gameplay events and the level start and end.
#include "ads/firebase_manager.h"

#include "ads/saved_value.h"
#include "platform/app/log.h"
#include "state/global_values.h"
#include "state/saved_keys.h"

namespace VelmarPkg {

using velmar::analytics::AnalyticsSdk;
using velmar::analytics::DependencyStatus;
using VelmarGame::GlobalValues;

namespace {

AnalyticsSdk* sdk() {
    return velmar::analytics::currentAnalytics();
}

}  // namespace

void FirebaseManager::reflect(velmar::TypeBuilder<FirebaseManager>& t) {
    t.control("GameplayEvent", &FirebaseManager::GameplayEvent);
    t.control("LvlStart", &FirebaseManager::LvlStart);
    t.control("LvlWin", &FirebaseManager::LvlWin);
    t.control("LvlFail", &FirebaseManager::LvlFail);
}

void FirebaseManager::resetLaunch() {
    Instance.reset();
    onInit.clear();
}

void FirebaseManager::awake() {
    Instance = velmar::Handle<FirebaseManager>(this);
}

void FirebaseManager::onEnable() {
    AnalyticsSdk* analytics = sdk();
    if (!analytics) return;
    velmar::Handle<FirebaseManager> self(this);
    // The service answers on the main thread; a manager gone by then misses it.
    analytics->checkAndFixDependencies([self](DependencyStatus status) {
        if (FirebaseManager* m = self.get()) m->OnDependencies(status);
    });
}

void FirebaseManager::OnDependencies(DependencyStatus status) {
    if (status != DependencyStatus::Available) {
        velmar::log::error("Could not resolve all Firebase dependencies: " +
                           std::string(velmar::analytics::statusName(status)));
        return;
    }
    AnalyticsSdk* analytics = sdk();
    if (!analytics) return;
    const velmar::analytics::AnalyticsApp app = analytics->defaultApp();
    velmar::log::info("Firebase init + " + app.name + " / " + app.appId);
    isFirebaseReady = true;
    analytics->logEvent(kLoginEvent);
    if (onInit.hasHandlers()) onInit.raise();
}

void FirebaseManager::GameplayEvent(std::string eventStr) {
    if (!isFirebaseReady) return;
    const std::string name =
        eventStr + std::to_string(savedValue(VelmarGame::SavedKeys::CurrentLevel));
    if (AnalyticsSdk* analytics = sdk()) analytics->logEvent(name);
    velmar::log::info(name);
}

void FirebaseManager::LvlStart() {
    id = std::to_string(GlobalValues::selectedMode + 1) + "-" +
         std::to_string(GlobalValues::selectedLevel + 1);
    velmar::log::info("Start Level " + id);
    if (AnalyticsSdk* analytics = sdk()) {
        analytics->logEvent(velmar::analytics::kEventLevelStart, {{"start", id}});
    }
}

void FirebaseManager::LvlEnd(const char* logText, const char* result) {
    velmar::log::info(logText + id);
    if (AnalyticsSdk* analytics = sdk()) {
        analytics->logEvent(velmar::analytics::kEventLevelEnd, {{result, id}});
    }
}

void FirebaseManager::LvlWin() {
    LvlEnd("Win Level ", "win");
}

void FirebaseManager::LvlFail() {
    LvlEnd("Fail Level ", "fail");
}

}  // namespace VelmarPkg
