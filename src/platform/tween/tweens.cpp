// The tween runner: a flat array of tweens in start order, stepped once a frame, with a
// slot table so handles find a tween after the array is compacted.
#include "platform/tween/tweens.h"

#include <cmath>
#include <string>
#include <utility>

#include "platform/app/log.h"
#include "platform/core/game_object.h"

namespace velmar {
namespace {

// Clock rounding: sixty frames of 1/60 s may sum to a hair under one second, and a
// one-second tween must still end on the sixtieth frame.
constexpr double kTimeSlack = 1e-6;

// Every live runner by serial, so a handle can find its runner or learn it is gone
// without holding a pointer that could dangle. Main thread only, like play.
struct Runner {
    std::uint32_t serial;
    Tweens* tweens;
};
std::vector<Runner>& runners() {
    static std::vector<Runner> list;
    return list;
}
std::uint32_t nextSerial = 1;

float checkedSeconds(float seconds, const char* what) {
    if (std::isfinite(seconds) && seconds >= 0) return seconds;
    log::warn(std::string("tween: ") + what + " " + std::to_string(seconds) +
              " is not a time in seconds; 0 is used");
    return 0;
}

GameObject& ownerOf(Object& target) {
    return static_cast<GameObject&>(target);
}

constexpr TweenTrack kLocalScale{
    [](Object& o) { return Vec4(ownerOf(o).transform().localScale(), 0); },
    [](Object& o, const Vec4& v) { ownerOf(o).transform().setLocalScale(Vec3(v)); },
};
constexpr TweenTrack kLocalPosition{
    [](Object& o) { return Vec4(ownerOf(o).transform().localPosition(), 0); },
    [](Object& o, const Vec4& v) { ownerOf(o).transform().setLocalPosition(Vec3(v)); },
};

}  // namespace

Tweens::Tweens(World& world) : world_(world), serial_(nextSerial++) {
    runners().push_back({serial_, this});
    hook_ = world_.addHook(FramePhase::Tweens, [this](World&) { advance(); });
}

Tweens::~Tweens() {
    world_.removeHook(hook_);
    std::erase_if(runners(), [this](const Runner& r) { return r.tweens == this; });
}

Tweens* Tweens::bySerial(std::uint32_t serial) {
    for (const Runner& r : runners()) {
        if (r.serial == serial) return r.tweens;
    }
    return nullptr;
}

Tweens::Record* Tweens::find(std::uint32_t slot, std::uint32_t generation) {
    if (slot >= slots_.size()) return nullptr;
    const Slot& s = slots_[slot];
    if (s.generation != generation || s.position == kNone) return nullptr;
    return &tweens_[s.position];
}

Tweens::Extras& Tweens::extrasOf(Record& record) {
    if (record.extras == kNone) {
        if (!freeExtras_.empty()) {
            record.extras = freeExtras_.back();
            freeExtras_.pop_back();
        } else {
            record.extras = static_cast<std::uint32_t>(extras_.size());
            extras_.emplace_back();
        }
    }
    return extras_[record.extras];
}

TweenHandle Tweens::start(Kind kind, const Object* target, float duration) {
    std::uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    slots_[slot].position = static_cast<std::uint32_t>(tweens_.size());
    Record& r = tweens_.emplace_back();
    r.kind = kind;
    r.target = target ? target->id() : ObjectId{};
    r.duration = checkedSeconds(duration, "duration");
    r.rate = r.duration > 0 ? 1.0 / r.duration : 0;
    r.slot = slot;
    return TweenHandle(serial_, slot, slots_[slot].generation);
}

TweenHandle Tweens::floatTween(const Object* target, float from, float to, float duration,
                               std::function<void(float)> setter) {
    if (!setter) {
        log::error("tween: a float tween needs a setter; none was started");
        return {};
    }
    TweenHandle h = start(Kind::Float, target, duration);
    Record& r = tweens_.back();
    r.from = Vec4(from, 0, 0, 0);
    r.to = Vec4(to, 0, 0, 0);
    extrasOf(r).setFloat = std::move(setter);
    return h;
}

TweenHandle Tweens::intTween(const Object* target, int from, int to, float duration,
                             std::function<void(int)> setter) {
    if (!setter) {
        log::error("tween: an int tween needs a setter; none was started");
        return {};
    }
    TweenHandle h = start(Kind::Int, target, duration);
    Record& r = tweens_.back();
    r.intFrom = from;
    r.intTo = to;
    extrasOf(r).setInt = std::move(setter);
    return h;
}

TweenHandle Tweens::scaleTo(Transform& transform, Vec3 to, float duration) {
    return trackTo(transform.gameObject(), kLocalScale, Vec4(to, 0), duration);
}

TweenHandle Tweens::shakePosition(Transform& transform, float duration, float strength,
                                  ShakeOptions options) {
    if (!std::isfinite(strength)) {
        log::warn("tween: shake strength " + std::to_string(strength) +
                  " is not a number; 0 is used");
        strength = 0;
    }
    TweenHandle h = start(Kind::Shake, &transform.gameObject(), duration);
    Record& r = tweens_.back();
    r.track = &kLocalPosition;
    r.fromCurrent = true;
    r.ease = Ease::Linear;  // an even pace of jerks; the handle can set another curve
    Extras& x = extrasOf(r);
    x.shakeOptions = options;
    x.strength = std::abs(strength);
    return h;
}

TweenHandle Tweens::trackTo(Object& target, const TweenTrack& track, Vec4 to, float duration) {
    TweenHandle h = start(Kind::Track, &target, duration);
    Record& r = tweens_.back();
    r.track = &track;
    r.to = to;
    r.fromCurrent = true;
    return h;
}

TweenHandle Tweens::trackFromTo(Object& target, const TweenTrack& track, Vec4 from, Vec4 to,
                                float duration) {
    TweenHandle h = start(Kind::Track, &target, duration);
    Record& r = tweens_.back();
    r.track = &track;
    r.from = from;
    r.to = to;
    return h;
}

int Tweens::kill(const Object& target) {
    int stopped = 0;
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        if (tweens_[i].alive && tweens_[i].target == target.id()) {
            retire(i);
            ++stopped;
        }
    }
    return stopped;
}

bool Tweens::isTweening(const Object& target) const {
    for (const Record& r : tweens_) {
        if (r.alive && r.target == target.id()) return true;
    }
    return false;
}

void Tweens::retire(std::size_t index) {
    Record& r = tweens_[index];
    if (!r.alive) return;
    r.alive = false;
    Slot& s = slots_[r.slot];
    ++s.generation;  // every handle to it now reads as not running
    s.position = kNone;
    freeSlots_.push_back(r.slot);
    ++dead_;
}

void Tweens::advance() {
    if (stepping_) return;  // a callback that asks for another frame's step gets none
    const Time& time = world_.time();
    const float scaled = time.deltaTime();
    const float real = time.unscaledDeltaTime();
    stepping_ = true;
    // Tweens started by callbacks below join at the end and wait for the next frame.
    const std::size_t count = tweens_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (tweens_[i].alive) step(i, tweens_[i].unscaled ? real : scaled);
    }
    stepping_ = false;
    if (dead_ > 0) compact();
}

void Tweens::step(std::size_t index, float dt) {
    // Callbacks may start tweens (tweens_ may move): the record is looked up again by
    // index after each of them, never held across one.
    Object* target = nullptr;
    if (!tweens_[index].target.empty()) {
        target = resolveObject(tweens_[index].target);
        if (!target) {  // destroyed: ends without a word
            retire(index);
            return;
        }
    }
    Record& r = tweens_[index];
    r.elapsed += dt;
    if (!r.begun) {
        if (r.elapsed + kTimeSlack < r.delay) return;
        begin(r, target);
    }
    const double run = r.elapsed - r.delay;
    const bool done = run + kTimeSlack >= r.duration;
    const float progress = done ? 1.0f : static_cast<float>(run * r.rate);
    if (!write(index, target, evaluateEase(r.ease, progress), done)) return;

    const std::uint32_t extras = tweens_[index].extras;
    if (extras != kNone && extras_[extras].onStep) {
        // Called from a local, so the callback may replace itself on its own handle.
        std::function<void()> onStep = std::move(extras_[extras].onStep);
        extras_[extras].onStep = nullptr;
        onStep();
        if (!extras_[extras].onStep) extras_[extras].onStep = std::move(onStep);
        if (!tweens_[index].alive) return;  // killed by its own step callback
    }
    if (!done) return;
    retire(index);
    if (extras != kNone && extras_[extras].onComplete) {
        std::function<void()> onComplete = std::move(extras_[extras].onComplete);
        onComplete();
    }
}

void Tweens::begin(Record& r, Object* target) {
    r.begun = true;
    if (r.fromCurrent && target) r.from = r.track->read(*target);
    if (r.kind == Kind::Shake) {
        Extras& x = extras_[r.extras];
        x.shake = ShakePath(r.duration, x.strength, x.shakeOptions);
    }
}

// Writes the value at `eased`; false when a setter killed the tween.
bool Tweens::write(std::size_t index, Object* target, float eased, bool done) {
    Record& r = tweens_[index];
    switch (r.kind) {
        case Kind::Track: {
            Vec4 value = done ? r.to : r.from + (r.to - r.from) * eased;
            r.track->write(*target, value);
            return true;
        }
        case Kind::Shake: {
            Extras& x = extras_[r.extras];
            Vec3 rest(r.from);
            Vec3 p = done ? rest : rest + x.shake.offsetAt(eased);
            if (x.shakeOptions.snapping) p = glm::round(p);
            r.track->write(*target, Vec4(p, 0));
            return true;
        }
        case Kind::Float: {
            float value = done ? r.to.x : r.from.x + (r.to.x - r.from.x) * eased;
            extras_[r.extras].setFloat(value);
            break;
        }
        case Kind::Int: {
            double exact = double(r.intFrom) + (double(r.intTo) - double(r.intFrom)) * eased;
            int value = done ? r.intTo : static_cast<int>(std::lround(exact));
            if (r.wroteInt && value == r.lastInt) return true;  // nothing new to show
            r.wroteInt = true;
            r.lastInt = value;
            extras_[r.extras].setInt(value);
            break;
        }
    }
    return tweens_[index].alive;
}

void Tweens::compact() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        Record& r = tweens_[i];
        if (!r.alive) {
            if (r.extras != kNone) {
                extras_[r.extras] = Extras{};  // lets go of what the callbacks captured
                freeExtras_.push_back(r.extras);
            }
            continue;
        }
        if (kept != i) tweens_[kept] = r;
        slots_[tweens_[kept].slot].position = static_cast<std::uint32_t>(kept);
        ++kept;
    }
    tweens_.resize(kept);
    dead_ = 0;
}

}  // namespace velmar
