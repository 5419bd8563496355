// EngineSound (see engine_sound.h): from the car's speed to a gear, and to the engine
// source's pitch and gain.
#include "platform/vehicle/engine_sound.h"

#include <algorithm>
#include <cmath>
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

// Gear tops as shares of the last one's: close ratios low down, wider ones higher up,
// as a road car's gearbox has (five gears: 28 %, 48 %, 67 %, 84 %, 100 %).
constexpr float kGearSpread = 0.8f;
// A gear changes down at this share of the speed it changed up at.
constexpr float kDownShift = 0.85f;

}  // namespace

void EngineSound::reflect(TypeBuilder<EngineSound>& t) {
    t.field("source", &EngineSound::source);
    for (const auto& r : kRanges) t.field(r.name, r.field, sceneRange(r));
    t.field("gears", &EngineSound::gears, {1, kMaxGears});
}

void EngineSound::validateFields() {
    const std::string who = "EngineSound on '" + gameObject().path() + "'";
    clampTunings<EngineSound>(*this, kRanges, who);
    float count = static_cast<float>(gears);
    std::string problem = clampTuning(count, "gears", 1, kMaxGears);
    if (!problem.empty()) reportTuning(who, problem);
    gears = static_cast<int>(count);
}

float EngineSound::gearTopSpeed(int gear) const {
    const int n = std::max(gears, 1);
    const float share = static_cast<float>(std::clamp(gear, 0, n - 1) + 1) / static_cast<float>(n);
    return topPitchSpeed * std::pow(share, kGearSpread);
}

void EngineSound::start() {
    validateFields();
    car_ = Handle<CarController>(gameObject().getComponentInParent<CarController>());
    if (!car_) {
        log::warn("EngineSound on '" + gameObject().path() +
                  "': no CarController on its object or above; the engine idles");
    }
    heard_ = 0;
    gear_ = 0;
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
    shift();
    apply();
}

// The engine heard only while the game runs: the world standing still at time scale 0
// has no engine to hear (a hum over the pause panel sounds like a game left running).
void EngineSound::apply() {
    AudioSource* s = source.get();
    if (!s) return;
    if (time().timeScale() <= 0) {
        s->setGain(0);
        return;
    }
    applyNote(*s);
}

void EngineSound::shift() {
    while (gear_ < gears - 1 && heard_ > gearTopSpeed(gear_)) ++gear_;
    while (gear_ > 0 && heard_ < gearTopSpeed(gear_ - 1) * kDownShift) --gear_;
}

void EngineSound::applyNote(AudioSource& engine) const {
    // Revs are proportional to speed within a gear, reaching topPitch at its top; below
    // idle the clutch slips and the engine idles.
    const float revs = topPitch * heard_ / gearTopSpeed(gear_);
    engine.setPitch(
        std::clamp(revs, std::min(idlePitch, topPitch), std::max(idlePitch, topPitch)));
    const float t = std::clamp(heard_ / topPitchSpeed, 0.0f, 1.0f);
    engine.setGain(idleVolume + (topVolume - idleVolume) * t);
}

}  // namespace velmar
