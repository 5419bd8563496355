// WindowSession: the windowed run's device events, drawing, presenting and pacing.
#include "platform/window/window_session.h"

#include <thread>

#include "platform/app/app_services.h"
#include "platform/app/log.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/sdl_audio.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/pointer_router.h"
#include "platform/ui/screen_overlay.h"
#include "platform/window/sdl_input.h"

namespace velmar {

WindowSession::WindowSession(World& world) : world_(world) {}

std::unique_ptr<WindowSession> WindowSession::open(World& world, const WindowOptions& options,
                                                   std::string& error) {
    std::unique_ptr<WindowSession> s(new WindowSession(world));
    s->window_ = GameWindow::open(options, error);
    if (!s->window_) return nullptr;
    s->drawer_ = FrameDrawer::create(world, error);
    if (!s->drawer_) return nullptr;

    // The window was made to the command line's wishes; from here on only what the game
    // changes is applied. The swap interval is the one setting a new context does not
    // already have.
    s->applied_ = DisplaySettings::of(services());
    s->swapInterval_ = s->window_->setSwapInterval(s->applied_.vSyncCount);
    s->refreshRate_ = s->window_->displayRefreshRate();
    s->repace(s->applied_.targetFrameRate);
    // SDL keeps the screen saver off from the start; the game decides that here.
    if (s->applied_.sleepTimeout == AppServices::kSleepNever) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }

    s->input_ = std::make_unique<SdlInput>(input());
    s->input_->openConnectedControllers();
    // Mouse and touch presses reach the interface's buttons through the pointer router,
    // which hit-tests them at the frame's input phase (after Input has taken this
    // frame's events, as the router is made after Input was attached to the world).
    PointerRouter& router = PointerRouter::of(world);
    s->input_->setPrimaryPointerListener([&router](bool down, Vec2 at) {
        if (down) {
            router.pressed(at);
        } else {
            router.released(at);
        }
    });

    std::string audioError;
    if (auto device = SdlAudio::open(audioError)) {
        world.extension<AudioSystem>().setBackend(std::move(device));
        s->soundDevice_ = true;
    } else {
        log::warn("no sound: cannot open the audio device: " + audioError);
    }
    s->updateSizes();
    return s;
}

WindowSession::~WindowSession() {
    if (soundDevice_) world_.extension<AudioSystem>().setBackend(nullptr);
    input_.reset();
    if (window_) window_->context().makeCurrent();
    drawer_.reset();  // GL objects go while their context is there
    window_.reset();
}

bool WindowSession::pumpEvents() {
    bool open = true;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (!handle(event)) open = false;
    }
    return open;
}

void WindowSession::setOverlay(ScreenOverlay* overlay) {
    overlay_ = overlay;
    drawer_->setOverlay(overlay);
}

bool WindowSession::overlayTakes(const SDL_Event& event) {
    if (!overlay_ || !overlay_->showing()) return false;
    WindowSize pixels = drawer_->size();
    Vec2 screen{static_cast<float>(pixels.width), static_cast<float>(pixels.height)};
    switch (event.type) {
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_ESCAPE && !event.key.repeat) overlay_->backPressed();
            return true;
        case SDL_MOUSEBUTTONDOWN:
            // A touch also arrives as a finger; the mouse copy of it is left out.
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
                overlay_->pointerPressed(Vec2(event.button.x, event.button.y) * window_->pointerScale(),
                                         screen);
            }
            return true;
        case SDL_FINGERDOWN:
            overlay_->pointerPressed(Vec2(event.tfinger.x, event.tfinger.y) * screen, screen);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
            if (event.cbutton.button == SDL_CONTROLLER_BUTTON_B ||
                event.cbutton.button == SDL_CONTROLLER_BUTTON_BACK) {
                overlay_->backPressed();
            }
            return true;
        default:
            return false;
    }
}

bool WindowSession::handle(const SDL_Event& event) {
    if (overlayTakes(event)) return true;
    switch (event.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) return false;
            break;  // focus changes are the input state's
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_F11) {
                if (!event.key.repeat) window_->toggleFullscreen();
                return true;  // the window's own key, not the game's
            }
            break;
        case SDL_KEYUP:
            if (event.key.keysym.sym == SDLK_F11) return true;
            break;
        default:
            break;
    }
    input_->handle(event);
    return true;
}

void WindowSession::applySettings() {
    DisplaySettings wanted = DisplaySettings::of(services());
    DisplayChanges changes = displayChanges(applied_, wanted);
    if (!changes.any()) return;
    if (changes.swapInterval) swapInterval_ = window_->setSwapInterval(*changes.swapInterval);
    if (changes.fullscreen) window_->setFullscreen(*changes.fullscreen);
    if (changes.windowSize) window_->setSize(*changes.windowSize);
    if (changes.screenSaver) {
        if (*changes.screenSaver) {
            SDL_EnableScreenSaver();
        } else {
            SDL_DisableScreenSaver();
        }
    }
    if (changes.swapInterval || changes.framePeriod) repace(wanted.targetFrameRate);
    applied_ = wanted;
}

void WindowSession::repace(int targetFrameRate) {
    pacer_.setPeriod(
        FramePacer::periodOf(pacedFrameRate(targetFrameRate, refreshRate_, swapInterval_)));
}

void WindowSession::updateSizes() {
    WindowSize pixels = window_->drawableSize();
    if (pixels.width <= 0 || pixels.height <= 0) return;  // minimised: keep the last size
    if (!(pixels == drawer_->size())) drawer_->setSize(pixels);
    Vec2 scale = window_->pointerScale();
    input_->setDrawableSize(pixels.width, pixels.height);
    input_->setPointerScale(scale.x, scale.y);
}

void WindowSession::beginFrame() {
    applySettings();
    updateSizes();
}

void WindowSession::endFrame() {
    drawer_->drawInterface();
    window_->swap();
}

void WindowSession::pace() {
    FramePacer::Wait wait = pacer_.frameEnded(FramePacer::Clock::now());
    std::this_thread::sleep_until(wait.sleepUntil);
    while (FramePacer::Clock::now() < wait.deadline) std::this_thread::yield();
}

std::optional<std::string> WindowSession::screenshot(const std::filesystem::path& path) {
    drawer_->redraw();
    return drawer_->writeScreenshot(path);
}

}  // namespace velmar
