// PointerRouter: brings real pointer presses (the mouse's first button, the first
// finger) to the interface's controls.
//
// A device back end reports a press or release with its position as it arrives,
// between frames. The router keeps it until the frame's input phase, then hit-tests
// the interface at that position and hands the object found to the event system. So a
// press from a mouse reaches a button at the same point of the frame as a scripted
// press does, and the frame's update already sees the button pressed and selected.
//
// Made on first use with PointerRouter::of(world); its input-phase hook runs after the
// hooks added before it (Input's own beginFrame among them). Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/world.h"

namespace velmar {

class EventSystem;

class PointerRouter : public WorldExtension {  // see the top of the file
public:
    explicit PointerRouter(World& world);  // hooks the world's input phase
    ~PointerRouter() override;
    PointerRouter(const PointerRouter&) = delete;
    PointerRouter& operator=(const PointerRouter&) = delete;

    static PointerRouter& of(World& world) { return world.extension<PointerRouter>(); }

    void pressed(Vec2 screenPoint);   // the primary pointer went down there (pixels)
    void released(Vec2 screenPoint);  // ... and came up there

    // The event system presses go to; the process-wide one unless set (tests).
    void setEventSystem(EventSystem* events) { events_ = events; }
    // Told of every press and release kept for routing, as it arrives (a session
    // recorder listens).
    void setObserver(std::function<void(bool down, Vec2 at)> observer) {
        observer_ = std::move(observer);
    }

    static constexpr std::size_t kMaxQueued = 256;  // presses kept between two frames

private:
    struct Pending {
        bool down = false;
        Vec2 at{0, 0};
    };
    void route();

    World& world_;
    int hook_ = 0;
    EventSystem* events_ = nullptr;
    std::vector<Pending> queue_;
    std::function<void(bool, Vec2)> observer_;
};

}  // namespace velmar
