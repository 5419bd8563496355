// RenderBackend: what draws a collected frame. The window back end draws it with the
// GPU; the null back end (null_renderer.h) only keeps it, for headless runs and tests.
#pragma once

#include <cstdint>

#include "platform/render/render_frame.h"

namespace velmar {

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // Before the frame is collected (a window back end makes its context current).
    virtual void begin(std::uint64_t frameNumber) { (void)frameNumber; }
    // The collected frame; it is valid only during the call.
    virtual void submit(const RenderFrame& frame) = 0;
};

}  // namespace velmar
