// EngineSound (see engine_sound.h): from the car's speed to the engine source's pitch
// and volume.
#include "platform/vehicle/engine_sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "platform/app/log.h"
#include "platform/core/game_object.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/tuning_range.h"

namespace velmar {

namespace {

// The allowed range of each tuning value; a prefab value outside it is clamped in.
constexpr TuningRange<EngineSound> kRanges[] = {
    {"idlePitch", &EngineSound::idlePitch, AudioSource::kMinPitch, AudioSource::kMaxPitch},
    {"topPitch", &EngineSound::topPitch, AudioSource::kMinPitch, AudioSource::kMaxPitch},
    {"idleVolume", &EngineSound::idleVolume, 0, 1},
    {"topVolume", &EngineSound::topVolume, 0, 1},
    {"topPitchSpeed", &EngineSound::topPitchSpeed, 0.1f, kNoTuningLimit},
    {"smoothTime", &EngineSound::smoothTime, 0, kNoTuningLimit},
};

}  // namespace

void EngineSound::reflect(TypeBuilder<EngineSound>& t) {
    t.field("source", &EngineSound::source);
    for (const auto& r : kRanges) t.field(r.name, r.field);
}

void EngineSound::validateFields() {
    clampTunings<EngineSound>(*this, kRanges, "EngineSound on '" + gameObject().path() + "'");
}

void EngineSound::start() {
    validateFields();
    car_ = Handle<CarController>(gameObject().getComponentInParent<CarController>());
    if (!car_) {
        log::warn("EngineSound on '" + gameObject().path() +
                  "': no CarController on its object or above; the engine idles");
    }
    heard_ = 0;
    apply();
}

void EngineSound::update() {
    CarController* car = car_.get();
    float speed = car ? std::fabs(car->forwardSpeed()) : 0.0f;
    if (!std::isfinite(speed)) speed = 0;
    float dt = static_cast<float>(time().deltaTime());
    // Frame-rate independent easing: the same share of the gap closes per second.
    float follow = smoothTime > 0 ? 1.0f - std::exp(-dt / smoothTime) : 1.0f;
    heard_ += (speed - heard_) * follow;
    apply();
}

void EngineSound::apply() {
    AudioSource* s = source.get();
    if (!s) return;
    float t = std::clamp(heard_ / topPitchSpeed, 0.0f, 1.0f);
    s->setPitch(idlePitch + (topPitch - idlePitch) * t);
    s->setVolume(idleVolume + (topVolume - idleVolume) * t);
}

}  // namespace velmar
