// ScrapeSound (see scrape_sound.h): from the body's contacts to the scrape loop's level.
#include "platform/vehicle/scrape_sound.h"

#include <algorithm>
#include <cmath>

#include "platform/app/log.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/tuning_range.h"

namespace velmar {

namespace {

constexpr TuningRange<ScrapeSound> kRanges[] = {
    {"minSlideSpeed", &ScrapeSound::minSlideSpeed, 0, kNoTuningLimit},
    {"fullSlideSpeed", &ScrapeSound::fullSlideSpeed, 0.1f, kNoTuningLimit},
    {"lowPitch", &ScrapeSound::lowPitch, AudioSource::kMinPitch, AudioSource::kMaxPitch},
    {"highPitch", &ScrapeSound::highPitch, AudioSource::kMinPitch, AudioSource::kMaxPitch},
    {"attackTime", &ScrapeSound::attackTime, 0, kNoTuningLimit},
    {"releaseTime", &ScrapeSound::releaseTime, 0, kNoTuningLimit},
};

constexpr float kSilent = 0.005f;  // a level below this stops the loop

// The share of a gap that closes in `dt` seconds when 63 % closes in `time`.
float easing(float dt, float time) {
    return time > 0 ? 1.0f - std::exp(-dt / time) : 1.0f;
}

}  // namespace

void ScrapeSound::reflect(TypeBuilder<ScrapeSound>& t) {
    t.field("source", &ScrapeSound::source);
    for (const auto& r : kRanges) t.field(r.name, r.field, sceneRange(r));
}

void ScrapeSound::validateFields() {
    const std::string who = "ScrapeSound on '" + gameObject().path() + "'";
    clampTunings<ScrapeSound>(*this, kRanges, who);
    if (fullSlideSpeed <= minSlideSpeed) {
        reportTuning(who, "fullSlideSpeed must be above minSlideSpeed; using minSlideSpeed + 1");
        fullSlideSpeed = minSlideSpeed + 1;
    }
}

void ScrapeSound::start() {
    validateFields();
    body_ = Handle<Rigidbody>(gameObject().getComponentInParent<Rigidbody>());
    if (!body_) {
        log::warn("ScrapeSound on '" + gameObject().path() +
                  "': no Rigidbody on its object or above; it stays silent");
    }
}

void ScrapeSound::update() {
    slide_ = 0;
    Rigidbody* body = body_.get();
    PhysicsWorld* physics = world().findExtension<PhysicsWorld>();
    if (body && physics && time().timeScale() > 0) {
        physics->contactsOf(*body, contacts_);
        for (const BodyContact& t : contacts_) {
            const Vec3 across = t.relativeVelocity - t.normal * glm::dot(t.relativeVelocity, t.normal);
            const float speed = glm::length(across);
            if (std::isfinite(speed)) slide_ = std::max(slide_, speed);
        }
    }
    const float share =
        std::clamp((slide_ - minSlideSpeed) / (fullSlideSpeed - minSlideSpeed), 0.0f, 1.0f);
    const float target = slide_ > minSlideSpeed ? share : 0.0f;
    const float dt = time().unscaledDeltaTime();
    level_ += (target - level_) * easing(dt, target > level_ ? attackTime : releaseTime);

    AudioSource* s = source.get();
    if (!s) return;
    if (level_ < kSilent) {
        level_ = std::min(level_, target);
        if (s->isPlaying() && target == 0) s->stop();
        return;
    }
    s->setGain(level_);
    s->setPitch(lowPitch + (highPitch - lowPitch) * share);
    if (!s->isPlaying() && s->isActiveAndEnabled()) {
        s->setLoop(true);
        s->play();
    }
}

void ScrapeSound::onDisable() {
    level_ = 0;
    if (AudioSource* s = source.get()) s->stop();
}

}  // namespace velmar
