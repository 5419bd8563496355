// EngineSound: the engine's note follows the car through its gears. Every frame it sets
// the pitch and the gain of the car's looping engine source from the speed of the
// CarController on its object or above it:
//   - standing still the engine idles at idlePitch;
//   - the car drives through `gears` gears up to topPitchSpeed (the top of the last
//     gear); in each gear the note rises with speed, as revs do, up to topPitch at the
//     gear's top, and drops at each change up to what the next gear's revs are at that
//     speed (about half of topPitch after the first change, less of a drop at each one
//     after), so a car accelerating is heard changing up; slowing down it changes down
//     a little below where it changed up, so a speed near a change does not flutter;
//   - flat out, past topPitchSpeed, the note holds at topPitch.
// The gain rises from idleVolume standing still to topVolume at topPitchSpeed: it is the
// engine's own level, so the source's volume stays free for the fade of a crash.
// The speed is smoothed over smoothTime, so a bump or a wheel spinning for a moment does
// not make the note jitter.
//
// Scene files:
//   "EngineSound": {"source": {"ref": "All Audio Sources/Engine"}, "idlePitch": 1,
//                   "topPitch": 2.2, "idleVolume": 0.5, "topVolume": 1,
//                   "topPitchSpeed": 30, "gears": 5, "smoothTime": 0.15}
// Out-of-range values are reported in the log and clamped into range at start.
// It follows game time: in slow motion the note changes slowly too. Paused (time scale
// 0: the pause panel, the objective panel) the engine falls silent, its gain at 0, and
// sounds again where it left off when the game goes on; the loop keeps its place.
#pragma once

#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/handle.h"

namespace velmar {

class CarController;

class EngineSound : public Behaviour {  // registered as "EngineSound"
public:
    static constexpr int kMaxGears = 8;
    static void reflect(TypeBuilder<EngineSound>& t);  // the fields below, by their names

    Handle<AudioSource> source;  // the engine's looping source (none: nothing to drive)
    float idlePitch = 1.0f;      // pitch standing still
    float topPitch = 2.2f;       // pitch at the top of every gear, and flat out
    float idleVolume = 0.5f;     // gain 0..1, standing still
    float topVolume = 1.0f;      // gain 0..1, at topPitchSpeed and above
    float topPitchSpeed = 30;    // m/s: the top of the last gear
    int gears = 5;               // 1..kMaxGears
    float smoothTime = 0.15f;    // s in which the heard speed closes 63% of a gap (0: at once)

    float heardSpeed() const { return heard_; }  // m/s, the smoothed speed the note follows
    int gear() const { return gear_; }           // 0 = first gear
    float gearTopSpeed(int gear) const;          // m/s at which that gear changes up

protected:
    void start() override;
    void update() override;

private:
    void validateFields();
    void shift();  // the gear for the heard speed, changing down with some margin
    void apply();  // pitch and gain for the heard speed and gear; silent while paused
    void applyNote(AudioSource& engine) const;

    Handle<CarController> car_;
    float heard_ = 0;
    int gear_ = 0;
};

}  // namespace velmar
