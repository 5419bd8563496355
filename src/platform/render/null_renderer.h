// NullRenderer: the back end of headless runs. It draws nothing; it keeps a copy of the
// last frame it was given and counts frames, so tests can see what would be drawn.
// The copy's mesh pointers are those of that frame: read them before the scene changes.
#pragma once

#include <cstdint>

#include "platform/render/render_backend.h"

namespace velmar {

class NullRenderer : public RenderBackend {
public:
    void begin(std::uint64_t frameNumber) override { begun_ = frameNumber; }
    void submit(const RenderFrame& frame) override;

    const RenderFrame& lastFrame() const { return last_; }
    std::uint64_t frameCount() const { return frames_; }  // frames submitted so far
    std::uint64_t lastBegun() const { return begun_; }

private:
    RenderFrame last_;
    std::uint64_t frames_ = 0;
    std::uint64_t begun_ = 0;
};

}  // namespace velmar
