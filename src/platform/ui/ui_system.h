// UiSystem: the interface's part of a world's frame. At the render phase it collects
// what the interface draws (collectUi) for the window's current size and keeps it
// until the next frame, for the renderer and for tests; it also answers what a
// pointer position is over. Made on first use with world.extension<UiSystem>().
#pragma once

#include "platform/core/math.h"
#include "platform/core/world.h"
#include "platform/ui/ui_frame.h"

namespace velmar {

class UiSystem : public WorldExtension {  // see the top of the file
public:
    static constexpr Vec2 kDefaultScreenSize{1280, 720};  // headless runs

    explicit UiSystem(World& world);  // hooks the world's render phase
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    Vec2 screenSize() const { return screenSize_; }        // pixels
    void setScreenSize(Vec2 size) { screenSize_ = size; }  // the window was resized
    const UiFrame& lastFrame() const { return last_; }     // from the last render phase
    // Whether the render phase collects the frame at all (on by default). A headless run
    // that nobody watches collects none: hit tests and a screenshot collect their own.
    void setCollecting(bool on);

    // The object of the topmost raycast-target widget under the point, as the
    // interface stands now.
    GameObject* hitTest(Vec2 screenPoint) const;

private:
    World& world_;
    int hook_ = 0;
    Vec2 screenSize_ = kDefaultScreenSize;
    bool collecting_ = true;
    UiFrame last_;
};

}  // namespace velmar
