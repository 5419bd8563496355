// ParticleEffect: sparks, smoke and pick-up glitter, simulated on the CPU each frame in
// world space. Particles start at the object's position when they are emitted, so an
// effect moved and played somewhere else (a pick-up flash at the collected bottle)
// emits there, while particles already out stay where they flew.
//
// A play runs for `duration` seconds of game time: `burstCount` particles at its start
// (and at the start of every loop when `looping`) and `emissionRate` a second
// throughout. stop() ends the emission; live particles fly on until their lifetime is
// over. Particles leave along the object's +Z within `spreadAngle` degrees of it (180
// sends them every way) at `startSpeed`, fall with `gravityFactor` times normal
// gravity, and fade out over their life when `fadeOut` is set. At most `maxParticles`
// are alive at once. The directions come from the game's seeded random source, so a
// seeded run scatters them the same way every time.
//
// Sparks can be drawn as streaks: `stretch` seconds of their motion trail behind them.
// Each particle takes one of `colors` at random (none: `color`), starts white-hot for
// `flash` seconds, and slows by `drag` (a fraction of its speed a second). A play waits
// `startDelay` seconds of game time first, so several effects can burst one after
// another.
//
// With playOnAwake the effect plays when it starts (before its first update, so code
// that adds one can still set it up) and again at every later activation.
// Controls for scene actions: "Play", "Stop".
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/math.h"

namespace velmar {

struct Particle {
    Vec3 position;  // world space
    Vec3 velocity;
    float age = 0;
    float lifetime = 1;
    int tint = 0;  // which of the effect's colours
};

class ParticleEffect : public Behaviour {  // registered as "ParticleEffect"
public:
    static constexpr int kParticleCap = 10000;  // whatever maxParticles says
    static void reflect(TypeBuilder<ParticleEffect>& t);

    void play();  // (re)starts emission from the effect's current position
    void stop();  // no more emission; the live particles die out
    bool isPlaying() const { return emitting_; }                       // emitting
    bool isAlive() const { return emitting_ || !particles_.empty(); }  // anything to draw
    const std::vector<Particle>& particles() const { return particles_; }
    void simulate(float seconds);  // one step (update does it with the frame's game time)

    // What the renderer draws for one particle.
    float size() const { return size_; }
    Color colorOf(const Particle& p) const;
    Vec3 trailOf(const Particle& p) const;  // world offset to the tail of its streak

    void onAttach() override;  // makes sure the world collects frames
    void onDetach() override;  // and lets go of this one

    bool playOnAwake = true;
    bool looping = true;
    float duration = 5;       // seconds of one play (one loop)
    float emissionRate = 10;  // particles a second
    int burstCount = 0;       // particles at the start of a play and of every loop
    float lifetime = 1;       // seconds a particle lives
    float startSpeed = 5;     // metres a second
    float spreadAngle = 25;   // degrees around +Z
    float gravityFactor = 0;
    int maxParticles = 500;
    bool fadeOut = true;
    Color color;
    std::vector<Color> colors;  // one of them per particle, at random; empty: `color`
    float stretch = 0;          // seconds of motion drawn behind a particle
    float flash = 0;            // seconds a particle starts white-hot
    float drag = 0;             // fraction of its speed a particle loses a second
    float startDelay = 0;       // seconds of game time before a play starts

protected:
    void start() override;
    void onEnable() override;
    void update() override;
    void onDisable() override;

private:
    void emit(int count);
    int cap() const;

    float size_ = 0.2f;
    std::vector<Particle> particles_;
    bool emitting_ = false;
    float elapsed_ = 0;     // into the current play or loop
    float pending_ = 0;     // fractional particles owed by the emission rate
    float delay_ = 0;       // game time still to wait before the play emits
    bool started_ = false;  // the first play waits for start, so code can set it up first
};

}  // namespace velmar
