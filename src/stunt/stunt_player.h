// StuntPlayer: the stunt car's own behaviour, beside the car behaviour every car has. It
// holds the car's damage counter and its damage effects (which the car's contact logic
// drives: smoke when badly hurt, fire and the wreck camera when wrecked), and turns the
// level's zones into the stunt level's events: "Finish" wins the level and opens the
// next one, "Fail" opens the revive prompt, "CheckPoint" becomes where a revived car
// comes back. Props on the "PreventPlayerColl" layer stand still until the car touches
// them.
#pragma once

#include "crash/mode_links.h"
#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/handle.h"
#include "platform/physics/contact_receiver.h"

namespace VelmarGame {

class StuntPlayer : public velmar::Behaviour, public velmar::ContactReceiver, public StuntCarLink {
public:
    static void reflect(velmar::TypeBuilder<StuntPlayer>& t);  // scene fields

    int playerID = 0;                             // the car's number
    int damage = 6;                               // resistance left; 0 or less: wrecked
    velmar::Handle<velmar::GameObject> Smoke;     // shown when badly damaged
    velmar::Handle<velmar::GameObject> Fire;      // shown when wrecked
    velmar::Handle<velmar::GameObject> crashCam;  // the wreck's camera

    void addDamage(int hit) override { damage += hit; }

    // Physics reports.
    void onTriggerEnter(velmar::Collider& other) override;
    void onCollisionEnter(const velmar::Collision& collision) override;

    // The car's contact logic's view of the counter and the effects.
    int damageLeft() const override { return damage; }
    void setDamageLeft(int value) override { damage = value; }
    velmar::GameObject* smokeObject() const override { return Smoke.get(); }
    velmar::GameObject* fireObject() const override { return Fire.get(); }
    velmar::GameObject* crashCamObject() const override { return crashCam.get(); }

private:
    void Finish();
};

}  // namespace VelmarGame
