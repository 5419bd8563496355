// FrameDrawer: the scene renderer and the interface renderer, driven together.
#include "platform/window/frame_drawer.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <exception>

#include "platform/core/world.h"
#include "platform/gl/rgba_image.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/render_system.h"
#include "platform/ui/gl_ui_renderer.h"
#include "platform/ui/screen_overlay.h"
#include "platform/ui/ui_system.h"

namespace velmar {

namespace fs = std::filesystem;

// Draws the scene and the interface at one shared pixel size, which setSize hands to both.
// Creation builds both renderers before installing the scene one as the world's back end, and the
// destructor takes it out again only if that happened. After a frame the world has drawn,
// drawInterface alone completes the picture, while redraw renders both parts afresh.
FrameDrawer::FrameDrawer(World& world) : world_(world) {}

std::unique_ptr<FrameDrawer> FrameDrawer::create(World& world, std::string& error) {
    std::unique_ptr<FrameDrawer> drawer(new FrameDrawer(world));
    try {
        drawer->scene_ = std::make_shared<GlRenderer>();
    } catch (const std::exception& e) {  // a shader the driver would not build
        error = e.what();
        return nullptr;
    }
    drawer->interface_ = GlUiRenderer::create(error);
    if (!drawer->interface_) return nullptr;
    RenderSystem::of(world).setBackend(drawer->scene_);
    // Set only after setBackend, so a drawer dropped on an earlier failure leaves the world's back
    // end as it was.
    drawer->installed_ = true;
    // Pushes the default 1280 x 720 to both renderers' sides, so they agree even before the caller
    // gives a size.
    drawer->setSize(drawer->size_);
    return drawer;
}

FrameDrawer::~FrameDrawer() {
    if (installed_) RenderSystem::of(world_).setBackend(nullptr);
}

void FrameDrawer::setSize(WindowSize pixels) {
    size_ = pixels;
    scene_->setViewport(pixels.width, pixels.height);
    world_.extension<UiSystem>().setScreenSize(
        Vec2{static_cast<float>(pixels.width), static_cast<float>(pixels.height)});
}

void FrameDrawer::drawInterface() {
    interface_->draw(world_.extension<UiSystem>().lastFrame(), size_.width, size_.height);
    drawOverlay();
}

void FrameDrawer::drawOverlay() {
    if (!overlay_ || !overlay_->showing()) return;
    Vec2 screen{static_cast<float>(size_.width), static_cast<float>(size_.height)};
    interface_->draw(overlay_->frame(screen), size_.width, size_.height);
}

void FrameDrawer::redraw() {
    RenderSystem::of(world_).render();
    UiFrame frame =
        collectUi(world_, Vec2{static_cast<float>(size_.width), static_cast<float>(size_.height)});
    interface_->draw(frame, size_.width, size_.height);
    drawOverlay();
}

std::optional<std::string> FrameDrawer::writeScreenshot(const fs::path& path) const {
    glFinish();
    return writePng(path, RgbaImage::readFramebuffer(size_.width, size_.height));
}

std::optional<std::string> screenshotPathProblem(const fs::path& path) {
    if (path.empty()) return "no file name given";
    std::error_code ec;
    fs::path folder = path.parent_path();
    // A bare name such as shot.png has an empty parent path, which stands for the current folder.
    if (folder.empty()) folder = ".";
    if (!fs::is_directory(folder, ec)) {
        return "cannot write '" + path.string() + "': the folder '" + folder.string() +
               "' does not exist";
    }
    if (fs::is_directory(path, ec)) return "cannot write '" + path.string() + "': it is a folder";
    return std::nullopt;
}

}  // namespace velmar
