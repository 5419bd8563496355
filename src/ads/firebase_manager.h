// FirebaseManager: the one class that talks to the analytics service. It starts the
// service (the dependency check, answered on the main thread), remembers whether it is
// ready, and sends the game's events: a free-form gameplay event, which waits for
// readiness and carries its meaning in its name, and the level start, win and fail,
// which carry the level id ("1-5": the mode and the level, both counted from 1) and
// are sent whether the service is ready or not.
//
// It sits on PkgManager's object; the senders reach it through PkgManager.
#pragma once

#include <string>

#include "platform/analytics_sdk/analytics_sdk.h"
#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/event.h"
#include "platform/core/handle.h"

namespace VelmarPkg {

class FirebaseManager : public velmar::Behaviour {
public:
    static constexpr const char* kLoginEvent = "login-successfull";

    static void reflect(velmar::TypeBuilder<FirebaseManager>& t);  // the controls

    using OnInit = velmar::Event<>;
    static inline velmar::Handle<FirebaseManager> Instance;  // the last one created
    static inline OnInit onInit;  // raised once the service is ready

    void GameplayEvent(std::string eventStr);  // eventStr + "CurrentLevel", once ready
    void LvlStart();  // remembers the level id and sends the level start
    void LvlWin();    // the level end with "win" = the id of the last level started
    void LvlFail();   // the same with "fail"

    bool ready() const { return isFirebaseReady; }  // tests
    const std::string& levelId() const { return id; }
    static void resetLaunch();  // a new launch: no manager, no init handlers (tests)

protected:
    void awake() override;
    void onEnable() override;

private:
    void OnDependencies(velmar::analytics::DependencyStatus status);
    void LvlEnd(const char* logText, const char* result);

    bool isFirebaseReady = false;
    std::string id;
};

}  // namespace VelmarPkg
