// The null back end keeps the frame by copy: assignment reuses the copy's storage, so a
// steady scene costs no allocation per frame here either.
#include "platform/render/null_renderer.h"

namespace velmar {

void NullRenderer::submit(const RenderFrame& frame) {
    last_ = frame;
    ++frames_;
}

}  // namespace velmar
