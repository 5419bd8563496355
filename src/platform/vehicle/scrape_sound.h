// ScrapeSound: the grind of the car's body sliding on the road (on its roof after a
// roll, on its side along a wall, bottoming out off a ramp). Every frame it looks at
// what the body's colliders touch after the physics steps (PhysicsWorld::contactsOf)
// and how fast the body slides along each contact (the contact's speed across its
// normal). While the fastest slide is above minSlideSpeed the looping source plays,
// its gain rising to 1 at fullSlideSpeed and its pitch from lowPitch to highPitch, so
// a fast slide sounds harsher than a slow one; when the body leaves the ground or
// stops it dies away. Level changes are eased (attackTime rising, releaseTime
// falling, in real seconds) so a body bouncing along does not stutter the loop. The
// wheels are rays, not colliders, so driving on the wheels never scrapes. Paused (time
// scale 0) nothing slides, so the scrape dies away too.
//
// Scene files (on the car's root, beside its Rigidbody):
//   "ScrapeSound": {"source": {"ref": "All Audio Sources/Scrape"}, "minSlideSpeed": 1.5,
//                   "fullSlideSpeed": 15, "lowPitch": 0.8, "highPitch": 1.3,
//                   "attackTime": 0.03, "releaseTime": 0.15}
// Out-of-range values are reported in the log and clamped into range at start.
#pragma once

#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/handle.h"
#include "platform/physics/physics_world.h"

namespace velmar {

class Rigidbody;

class ScrapeSound : public Behaviour {  // registered as "ScrapeSound"
public:
    static void reflect(TypeBuilder<ScrapeSound>& t);  // the fields below, by their names

    Handle<AudioSource> source;  // a looping source with the scrape (none: nothing to drive)
    float minSlideSpeed = 1.5f;  // m/s of sliding below which the body is quiet
    float fullSlideSpeed = 15;   // m/s at which the scrape is at full level
    float lowPitch = 0.8f;       // at minSlideSpeed
    float highPitch = 1.3f;      // at fullSlideSpeed and above
    float attackTime = 0.03f;    // s in which the level closes 63 % of a rise
    float releaseTime = 0.15f;   // s in which it closes 63 % of a fall

    float slideSpeed() const { return slide_; }  // m/s, the fastest slide after the last step
    float level() const { return level_; }       // 0..1, the gain given to the source

protected:
    void start() override;
    void update() override;
    void onDisable() override;

private:
    void validateFields();

    Handle<Rigidbody> body_;
    std::vector<BodyContact> contacts_;  // reused every frame
    float slide_ = 0;
    float level_ = 0;
};

}  // namespace velmar
