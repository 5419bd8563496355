// FrameDrawer: draws a world's frames with OpenGL into the current context's window
// framebuffer: the 3D scene through the RenderSystem's back end (a GlRenderer this
// installs), then the interface over it, both at the same pixel size.
//
// The game window uses it every frame; a headless run asked for a screenshot uses it once,
// on a hidden window, for the world as the run leaves it. The size given here is also the
// interface's screen size, so pointer positions, layout and drawing share one pixel space.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/window/display_settings.h"

namespace velmar {

class World;
class GlRenderer;
class GlUiRenderer;
class ScreenOverlay;

class FrameDrawer {
public:
    // Needs a current context; installs the scene renderer as the world's back end. Null
    // with `error` set when a renderer cannot be made (a shader, the interface font).
    static std::unique_ptr<FrameDrawer> create(World& world, std::string& error);
    ~FrameDrawer();  // puts the null renderer back (with the context still current)
    FrameDrawer(const FrameDrawer&) = delete;
    FrameDrawer& operator=(const FrameDrawer&) = delete;

    void setSize(WindowSize pixels);  // the drawable size: viewport and interface size
    // Drawn over the interface while it shows (a full-screen ad); null for none.
    void setOverlay(const ScreenOverlay* overlay) { overlay_ = overlay; }
    WindowSize size() const { return size_; }

    // The interface of the frame the world just ran, over the scene it drew (and the
    // overlay over both).
    void drawInterface();
    // The scene and interface of the world as it stands now, whether or not the world's
    // frames are being drawn.
    void redraw();
    // What the bound framebuffer shows now, as a PNG at the current size.
    std::optional<std::string> writeScreenshot(const std::filesystem::path& path) const;

private:
    explicit FrameDrawer(World& world);

    World& world_;
    std::shared_ptr<GlRenderer> scene_;
    std::unique_ptr<GlUiRenderer> interface_;
    WindowSize size_{1280, 720};
    bool installed_ = false;
    const ScreenOverlay* overlay_ = nullptr;

    void drawOverlay();
};

// Why a screenshot could not be written to `path`, checked before a run begins so a
// wrong folder does not cost the whole run; nothing when it looks writable.
std::optional<std::string> screenshotPathProblem(const std::filesystem::path& path);

}  // namespace velmar
