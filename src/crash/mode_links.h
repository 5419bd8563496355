// Links from the car's contact logic to the parts of the game that only some scenes
// have: the stunt manager and the stunt car's damage counter (stunt mode), the free-mode
// manager (free mode) and the ad manager that sends the analytics level start.
//
// The car behaviour serves every mode, but each mode's manager lives in its own scene.
// The car therefore talks to them only through these small interfaces: a manager derives
// from its link and makes itself the current one when it is created; a scene without
// that manager has none, and every step that needs it does nothing.
#pragma once

#include <type_traits>

#include "platform/audio/impact_sound.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"

namespace velmar {
class Canvas;
}

namespace VelmarGame {

// The one live object behind a link type, or none. Kept as an object id, so a manager
// whose scene has been unloaded reads as none without having to unregister itself.
template <class Link>
class CurrentLink {
public:
    template <class T>
    static void set(T& owner) {  // the last one created wins, as with every scene manager
        static_assert(std::is_base_of_v<velmar::Object, T> && std::is_base_of_v<Link, T>);
        id_ = owner.id();
    }
    static void clear() { id_ = {}; }  // no current one
    static Link* get() { return dynamic_cast<Link*>(velmar::resolveObject(id_)); }

private:
    static inline velmar::ObjectId id_{};
};

// The stunt level manager, as the car's contact logic uses it.
class StuntManagerLink {
public:
    virtual ~StuntManagerLink() = default;
    static StuntManagerLink* current() { return CurrentLink<StuntManagerLink>::get(); }
    template <class T>
    static void makeCurrent(T& manager) {  // from the manager's creation
        CurrentLink<StuntManagerLink>::set(manager);
    }

    virtual int stuntCount() const = 0;  // the manager's count; the wreck needs it at 1 or less
    virtual velmar::Canvas* driveControls() const = 0;  // canvas of the driving controls
    virtual void crashCar() = 0;                        // opens the revive prompt
    virtual void PlayCrashSound(const velmar::Impact& impact) = 0;  // a crash clip for the hit
};

// The stunt car's damage counter and effects; sits on the car's root object beside the
// car behaviour (a car without it takes no stunt damage).
class StuntCarLink {
public:
    virtual ~StuntCarLink() = default;
    static StuntCarLink* on(const velmar::GameObject& car) {  // the car's, or null
        return car.getComponent<StuntCarLink>();
    }

    virtual int damageLeft() const = 0;  // 0 or less: wrecked
    virtual void setDamageLeft(int damage) = 0;
    virtual void addDamage(int hit) = 0;                     // damage + hit
    virtual velmar::GameObject* smokeObject() const = 0;     // shown when badly damaged
    virtual velmar::GameObject* fireObject() const = 0;      // shown when wrecked
    virtual velmar::GameObject* crashCamObject() const = 0;  // the wreck's camera
};

// The free-mode manager, as the car's contact logic and its panels use it.
class FreeModeLink {
public:
    virtual ~FreeModeLink() = default;
    static FreeModeLink* current() { return CurrentLink<FreeModeLink>::get(); }
    template <class T>
    static void makeCurrent(T& manager) {
        CurrentLink<FreeModeLink>::set(manager);
    }

    virtual velmar::Canvas* driveControls() const = 0;        // canvas of the driving controls
    virtual void crash() = 0;                                 // the car is wrecked: level over
    virtual void PlayCrashSound(const velmar::Impact& impact) = 0;  // a crash clip for the hit
    virtual void ShowUIKey() = 0;                             // a key was collected
    virtual velmar::GameObject* playerCarObject() const = 0;  // the car in play
};

// The ad manager, which sends the analytics level events: the start when a crash level
// begins, the win or the fail when the result screen opens. Only scenes that carry one
// have it; without it the game plays the same, without analytics.
class AdManagerLink {
public:
    virtual ~AdManagerLink() = default;
    static AdManagerLink* current() { return CurrentLink<AdManagerLink>::get(); }
    template <class T>
    static void makeCurrent(T& manager) {
        CurrentLink<AdManagerLink>::set(manager);
    }

    virtual void sendLevelStart() = 0;  // the analytics level-start event
    virtual void sendLevelWin() = 0;    // the analytics level-win event
    virtual void sendLevelFail() = 0;   // the analytics level-fail event
};

}  // namespace VelmarGame
