// EngineSound: the engine's hum follows the car's speed. Every frame it sets the pitch
// and volume of the car's looping engine source between their idle values (standing
// still) and their top values (at topPitchSpeed and above), from the speed of the
// CarController on its object or above it. The speed is smoothed over smoothTime, so a
// bump or a wheel spinning for a moment does not make the note jitter.
//
// Scene files:
//   "EngineSound": {"source": {"ref": "All Audio Sources/Engine"}, "idlePitch": 0.8,
//                   "topPitch": 2, "idleVolume": 0.35, "topVolume": 0.7,
//                   "topPitchSpeed": 30, "smoothTime": 0.15}
// Out-of-range values are reported in the log and clamped into range at start.
// It follows game time: paused, the note holds; in slow motion it changes slowly too.
#pragma once

#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/handle.h"

namespace velmar {

class CarController;

class EngineSound : public Behaviour {  // registered as "EngineSound"
public:
    static void reflect(TypeBuilder<EngineSound>& t);  // the fields below, by their names

    Handle<AudioSource> source;  // the engine's looping source (none: nothing to drive)
    float idlePitch = 0.8f;      // pitch standing still
    float topPitch = 2.0f;       // pitch at topPitchSpeed and above
    float idleVolume = 0.35f;    // 0..1, standing still
    float topVolume = 0.7f;      // 0..1, at topPitchSpeed and above
    float topPitchSpeed = 30;    // m/s at which the engine sounds flat out
    float smoothTime = 0.15f;    // s in which the heard speed closes 63% of a gap (0: at once)

    float heardSpeed() const { return heard_; }  // m/s, the smoothed speed the note follows

protected:
    void start() override;
    void update() override;

private:
    void validateFields();
    void apply();  // pitch and volume for the heard speed

    Handle<CarController> car_;
    float heard_ = 0;
};

}  // namespace velmar
