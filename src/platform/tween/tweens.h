// Tweens: the world's tween runner. A tween moves a value from a start to an end over
// a duration along an easing curve: a counter label ticking up to "47%", a button
// popping up with an elastic scale, a sound fading out, the camera's field of view
// widening at a boost, the screen shaking at a crash.
//
//   Tweens& tweens = Tweens::of(world);
//   tweens.floatTween(camera, 60, 75, 0.5f, [cam = Handle<Camera>(camera)](float v) {
//       cam->setFieldOfView(v);
//   });
//   tweens.shakePosition(cameraRig.transform(), 0.4f, 0.3f);
//
// Tweens step once a frame at FramePhase::Tweens (after update and timed sequences),
// on game time unless made unscaled, in the order they were started: when several
// tweens drive the same value, the one started last writes last and is what is seen.
//
// Each tween has a target object (a component, a game object, a material). kill(target)
// stops all of its tweens where they stand; a tween whose target has been destroyed
// ends quietly at its next step. Tweens may be started and killed from inside any
// tween callback. Typed tweens (scale, shake and the helpers of typed_tweens.h) write
// their target directly; only float and int tweens call a setter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/tween/ease.h"
#include "platform/tween/shake_path.h"
#include "platform/tween/tween_handle.h"

namespace velmar {

// How a typed tween reads and writes its target's value, up to four floats (a colour's
// r, g, b, a; a scale's x, y, z; a volume in x). Both functions receive the object the
// tween was started on. Tracks are static constants: a tween keeps a pointer to one.
struct TweenTrack {
    Vec4 (*read)(Object& target);                      // the current value
    void (*write)(Object& target, const Vec4& value);  // a new value
};

class Tweens final : public WorldExtension {
public:
    explicit Tweens(World& world);
    ~Tweens() override;
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    static Tweens& of(World& world) { return world.extension<Tweens>(); }  // made on first use

    // A float from `from` to `to`, handed to `setter` at every step. With a target the
    // tween belongs to it (kill, destruction); without one (null) it stands alone.
    TweenHandle floatTween(const Object* target, float from, float to, float duration,
                           std::function<void(float)> setter);
    // A whole number from `from` to `to`: the setter hears each new rounded value once,
    // always the first and the last.
    TweenHandle intTween(const Object* target, int from, int to, float duration,
                         std::function<void(int)> setter);
    // The local scale, from what it is when the tween begins to `to`. Its target is the
    // transform's game object.
    TweenHandle scaleTo(Transform& transform, Vec3 to, float duration);
    // Shakes the local position around where it is when the shake begins, `strength`
    // units at most, and puts it back there exactly at the end. A shake runs Linear
    // unless given another ease, so its jerks keep an even pace.
    TweenHandle shakePosition(Transform& transform, float duration, float strength,
                              ShakeOptions options = {});
    // A typed value, from what it is when the tween begins (after any delay) to `to`,
    // or from `from`; componentwise.
    TweenHandle trackTo(Object& target, const TweenTrack& track, Vec4 to, float duration);
    TweenHandle trackFromTo(Object& target, const TweenTrack& track, Vec4 from, Vec4 to,
                            float duration);

    int kill(const Object& target);  // stops its tweens without completing; how many there were
    int kill(const Transform& transform) { return kill(transform.gameObject()); }
    bool isTweening(const Object& target) const;  // any running tween of the target
    std::size_t runningCount() const { return tweens_.size() - dead_; }

    void advance();  // one frame's step of every tween (the Tweens hook; benches call it too)

private:
    friend class TweenHandle;
    enum class Kind : std::uint8_t { Track, Float, Int, Shake };
    static constexpr std::uint32_t kNone = 0xffffffffu;

    // Hot data of one tween, stepped every frame; stored in start order.
    struct Record {
        ObjectId target;
        const TweenTrack* track = nullptr;
        Vec4 from{0};
        Vec4 to{0};
        double elapsed = 0;  // seconds since it was started, the delay included
        float delay = 0;
        float duration = 0;
        double rate = 0;  // 1 / duration: progress per second, multiplied, not divided each frame
        std::uint32_t slot = kNone;    // its entry in slots_
        std::uint32_t extras = kNone;  // its callbacks and shake state, if any
        int intFrom = 0;  // an int tween's ends, exact (a float holds whole numbers to 2^24 only)
        int intTo = 0;
        int lastInt = 0;
        Kind kind = Kind::Track;
        Ease ease = kDefaultEase;
        bool unscaled = false;
        bool fromCurrent = false;  // the start value is read when the delay ends
        bool begun = false;        // the delay is over
        bool wroteInt = false;     // an int tween has handed over its first value
        bool alive = true;
    };
    // Cold data, only for tweens that need it. Kept in a deque so a callback that is
    // running never moves when another tween is started from inside it.
    struct Extras {
        std::function<void(float)> setFloat;
        std::function<void(int)> setInt;
        std::function<void()> onStep;
        std::function<void()> onComplete;
        ShakePath shake;
        ShakeOptions shakeOptions;
        float strength = 0;
    };
    // Handles name a slot; the slot knows where its tween sits now in tweens_.
    struct Slot {
        std::uint32_t generation = 1;
        std::uint32_t position = kNone;  // kNone when free
    };

    static Tweens* bySerial(std::uint32_t serial);
    Record* find(std::uint32_t slot, std::uint32_t generation);
    Extras& extrasOf(Record& record);
    TweenHandle start(Kind kind, const Object* target, float duration);
    void retire(std::size_t index);  // no longer running; storage goes at the next compaction
    void step(std::size_t index, float dt);
    void begin(Record& record, Object* target);
    bool write(std::size_t index, Object* target, float eased, bool done);
    void compact();

    World& world_;
    std::uint32_t serial_;
    int hook_ = 0;
    std::vector<Record> tweens_;
    std::deque<Extras> extras_;
    std::vector<std::uint32_t> freeExtras_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::size_t dead_ = 0;   // retired records still in tweens_
    bool stepping_ = false;  // inside advance: storage must not move or be reused
};

}  // namespace velmar
