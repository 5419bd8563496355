// The particle simulation: ageing, gravity, emission by rate and by burst.
#include "platform/render/particle_effect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/app/random.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/render/render_system.h"

namespace velmar {

namespace {
// Every update runs simulate(), which first ages and moves the live particles in one pass and then
// turns the time step into new ones through emit(). play() and stop() switch that second half on
// and off and reset its counters; play() also emits a burst at once. Disabling the component stops
// it and drops the live particles. colorOf() works out the fade from a particle's age when asked,
// so no colour is stored.
constexpr float kGravity = 9.81f;

float nonNegative(float v) {
    return std::isfinite(v) && v > 0 ? v : 0;
}

// A unit direction within `spreadDegrees` of +Z, uniform over that cap of the sphere.
Vec3 randomDirection(float spreadDegrees) {
    float spread = glm::radians(std::clamp(nonNegative(spreadDegrees), 0.0f, 180.0f));
    // The cosine is drawn evenly rather than the angle, because the area of a cap grows with 1 -
    // cos; an even angle would crowd particles near the axis.
    float cosTheta = random().floatInclusive(std::cos(spread), 1.0f);
    float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
    float phi = random().floatInclusive(0.0f, 2 * std::numbers::pi_v<float>);
    return {sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta};
}
}  // namespace

void ParticleEffect::reflect(TypeBuilder<ParticleEffect>& t) {
    t.field("playOnAwake", &ParticleEffect::playOnAwake);
    t.field("looping", &ParticleEffect::looping);
    t.field("duration", &ParticleEffect::duration, {0, 3600});
    t.field("emissionRate", &ParticleEffect::emissionRate, {0, 1e5});
    t.field("burstCount", &ParticleEffect::burstCount, {0, kParticleCap});
    t.field("lifetime", &ParticleEffect::lifetime, {0, 3600});
    t.field("startSpeed", &ParticleEffect::startSpeed, {-1e4, 1e4});
    t.field("spreadAngle", &ParticleEffect::spreadAngle, {0, 180});
    t.field("gravityFactor", &ParticleEffect::gravityFactor, {-100, 100});
    t.field("maxParticles", &ParticleEffect::maxParticles, {0, kParticleCap});
    t.field("fadeOut", &ParticleEffect::fadeOut);
    t.field("size", &ParticleEffect::size_, {0, 1000});
    t.field("color", &ParticleEffect::color);
    t.field("colors", &ParticleEffect::colors);
    t.field("stretch", &ParticleEffect::stretch, {0, 10});
    t.field("flash", &ParticleEffect::flash, {0, 3600});
    t.field("drag", &ParticleEffect::drag, {0, 100});
    t.field("startDelay", &ParticleEffect::startDelay, {0, 3600});
    t.control("Play", &ParticleEffect::play);
    t.control("Stop", &ParticleEffect::stop);
}

void ParticleEffect::play() {
    emitting_ = true;
    elapsed_ = 0;
    pending_ = 0;
    delay_ = nonNegative(startDelay);
    if (delay_ == 0) emit(burstCount);
}

void ParticleEffect::stop() {
    emitting_ = false;
    pending_ = 0;
}

int ParticleEffect::cap() const {
    return std::clamp(maxParticles, 0, kParticleCap);
}

Color ParticleEffect::colorOf(const Particle& p) const {
    Color c = colors.empty() ? color : colors[static_cast<std::size_t>(p.tint) % colors.size()];
    const float hot = nonNegative(flash);
    if (hot > 0 && p.age < hot) {
        // White-hot at birth, cooling to its own colour.
        const float k = 1 - p.age / hot;
        c = Color{c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a};
    }
    if (fadeOut && p.lifetime > 0) c.a *= std::clamp(1 - p.age / p.lifetime, 0.0f, 1.0f);
    return c;
}

Vec3 ParticleEffect::trailOf(const Particle& p) const {
    // A streak never reaches back past where the particle was born.
    const float seconds = std::min(nonNegative(stretch), p.age);
    return -p.velocity * seconds;
}

void ParticleEffect::emit(int count) {
    count = std::min(std::max(count, 0), cap() - static_cast<int>(particles_.size()));
    if (count <= 0) return;
    if (particles_.capacity() < static_cast<std::size_t>(cap())) {
        particles_.reserve(static_cast<std::size_t>(cap()));
    }
    const Transform& t = transform();
    Vec3 origin = t.position();
    Quat rotation = t.rotation();
    float speed = nonNegative(startSpeed);
    float life = nonNegative(lifetime);
    for (int i = 0; i < count; ++i) {
        Vec3 velocity = rotation * randomDirection(spreadAngle) * speed;
        int tint = colors.size() > 1 ? random().index(static_cast<int>(colors.size())) : 0;
        particles_.push_back(Particle{origin, velocity, 0, life, tint});
    }
}

void ParticleEffect::simulate(float seconds) {
    float dt = nonNegative(seconds);
    Vec3 gravity(0, -kGravity * (std::isfinite(gravityFactor) ? gravityFactor : 0), 0);
    const float slowing = std::clamp(1 - nonNegative(drag) * dt, 0.0f, 1.0f);
    // Age and move; the dead are swapped out (draw order of particles does not matter).
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity = p.velocity * slowing + gravity * dt;
        p.position += p.velocity * dt;
        ++i;
    }
    if (!emitting_ || dt == 0) return;
    if (delay_ > 0) {
        // Still waiting: the play begins once the delay is over, with its burst.
        delay_ -= dt;
        if (delay_ > 0) return;
        dt = -delay_;
        delay_ = 0;
        emit(burstCount);
    }

    float length = nonNegative(duration);
    float emitting = dt;
    elapsed_ += dt;
    bool loopEnds = elapsed_ >= length;
    if (loopEnds && !looping) emitting = std::max(0.0f, dt - (elapsed_ - length));
    pending_ += nonNegative(emissionRate) * emitting;
    int due = static_cast<int>(std::floor(pending_));
    pending_ -= static_cast<float>(due);
    emit(due);
    if (!loopEnds) return;
    if (!looping) {
        emitting_ = false;
        return;
    }
    // A new loop: its burst, and the time already run into it.
    elapsed_ = length > 0 ? std::fmod(elapsed_, length) : 0;
    emit(burstCount);
}

void ParticleEffect::onAttach() {
    world().extension<RenderSystem>().track(this);
}

void ParticleEffect::onDetach() {
    world().extension<RenderSystem>().untrack(this);
}

void ParticleEffect::start() {
    started_ = true;
    if (playOnAwake) play();
}

void ParticleEffect::onEnable() {
    if (started_ && playOnAwake) play();
}

void ParticleEffect::update() {
    simulate(time().deltaTime());
}

void ParticleEffect::onDisable() {
    stop();
    particles_.clear();
}

}  // namespace velmar
