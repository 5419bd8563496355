// WindowSession: everything a windowed run adds around the world's frames.
//
// It opens the game window, installs the GL scene renderer and the SDL sound device as
// the world's back ends (a warning and silence when no device opens; the game goes on),
// feeds device events to the input state (and pointer presses to the interface's
// buttons), and around each frame: applies display settings the game changed, sizes
// drawing and interface to the window's pixels, draws the interface over the scene,
// presents the frame and waits until the next is due.
// Closing the window ends the run; F11 toggles desktop fullscreen.
// While an overlay shows (a full-screen ad), it is drawn over the interface and the
// presses go to it: the pointer, Esc and the pad's B and Back buttons. Releases still
// reach the game, so nothing held when the overlay came stays held.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/window/display_settings.h"
#include "platform/window/frame_drawer.h"
#include "platform/window/frame_pacer.h"
#include "platform/window/game_window.h"

namespace velmar {

class World;
class SdlInput;
class ScreenOverlay;

class WindowSession {
public:
    // Null with the reason in `error` when there is no window to be had.
    static std::unique_ptr<WindowSession> open(World& world, const WindowOptions& options,
                                               std::string& error);
    ~WindowSession();  // back ends given back to the world before the window goes
    WindowSession(const WindowSession&) = delete;
    WindowSession& operator=(const WindowSession&) = delete;

    // Takes every pending device event; false once the window has been closed.
    bool pumpEvents();
    void beginFrame();  // before the world's frame: settings applied, sizes current
    void endFrame();    // after it: interface drawn over the scene, frame presented
    void pace();        // waits (sleeping, never spinning long) until the next frame is due

    // Something drawn over the game that takes the presses while it shows (a full-screen
    // ad); null for none. It must outlive the session or be unset first.
    void setOverlay(ScreenOverlay* overlay);

    // The world as it stands now, drawn again and written as a PNG of the drawable size.
    std::optional<std::string> screenshot(const std::filesystem::path& path);

    GameWindow& window() { return *window_; }
    bool soundDevice() const { return soundDevice_; }  // false: playing silently

private:
    explicit WindowSession(World& world);
    bool handle(const SDL_Event& event);  // false for a close
    bool overlayTakes(const SDL_Event& event);  // a press the overlay takes from the game
    void applySettings();
    void updateSizes();
    void repace(int targetFrameRate);  // the pacer's period from the settings in force

    World& world_;
    std::unique_ptr<GameWindow> window_;
    std::unique_ptr<FrameDrawer> drawer_;
    std::unique_ptr<SdlInput> input_;
    DisplaySettings applied_;
    FramePacer pacer_;
    int refreshRate_ = 0;
    int swapInterval_ = 0;  // in force: 0 when vertical sync is off or refused
    bool soundDevice_ = false;
    ScreenOverlay* overlay_ = nullptr;
};

}  // namespace velmar
