// SdlAudio: the back end that plays through the default SDL audio device.
//
// The device runs at 44.1 kHz, stereo, 32-bit float, with a buffer of 512 frames
// (11.6 ms): a sound started in a frame (a crash at its impact) is mixed into the next
// buffer the device asks for, so it is heard within about a frame of its event. The
// mixer adds no delay of its own (its limiter does not look ahead). The device's
// callback runs on SDL's audio thread and only asks the Mixer for the next buffer; the
// mixer's command queue is the one place the two threads meet. Starts, changes and stops
// from the audio system go to the mixer as commands.
//
// The device opens with the first frame of the game loop, not with the window: what the
// first scene starts while it loads (the engine, the music) is heard from that frame
// on, and the sound's clock and the loop's start together (a capture's first sample is
// the loop's first frame). A driver that cannot run at all is found when the window
// opens; a device that then fails to open is logged at the first frame, and the game
// plays on silently.
//
// SDL's disk driver (SDL_AUDIODRIVER=disk) writes the sound to a file instead of a
// device, pacing itself with sleeps of whole milliseconds on top of its own work, so on
// its own its clock runs a few percent fast or slow and a capture drifts away from the
// game's time (a third of a second by the tenth). With that driver the callback paces
// the file instead: the driver's sleep is cut to a millisecond (SDL_DISKAUDIODELAY=1,
// unless it is set already) and each buffer waits until the wall clock reaches its time,
// so a capture keeps real time and a sound sits in it where the game played it.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/audio/mixer.h"

namespace velmar {

class SdlAudio final : public AudioBackend {
public:
    static constexpr int kRate = 44100;
    static constexpr int kBufferFrames = 512;

    // The sound driver, ready to open the default device at the first frame; null with
    // the reason in `error` if SDL's audio cannot start.
    static std::unique_ptr<SdlAudio> open(std::string& error);
    ~SdlAudio() override;  // closes the device: the callback is over before the mixer goes
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    std::string deviceDriver() const;  // the SDL audio driver in use ("pulseaudio", ...)
    int bufferFrames() const { return bufferFrames_; }  // as the device granted it (0: not open)

    void started(const Voice& voice, double realTime) override;
    void changed(const Voice& voice, double realTime) override;
    void stopped(const Voice& voice, double realTime) override;
    void frameStarted(double realTime) override;  // the first one opens the device
    void mix(float* out, std::size_t frames) override { mixer_.mix(out, frames); }
    void setOnsetObserver(OnsetObserver observer) override { onsetObserver_ = std::move(observer); }

private:
    // A start sent to the mixer whose onset has not been told yet.
    struct Asked {
        std::uint64_t start;
        std::string path;
        std::string clip;
        double asked;
    };
    static constexpr std::size_t kAskedLimit = 256;  // starts folded away never come back
    void tellOnsets();  // main thread
    using Clock = std::chrono::steady_clock;
    SdlAudio() : mixer_(kRate) {}
    static void callback(void* self, Uint8* stream, int bytes);  // the audio thread
    void keepRealTime(std::size_t frames);  // the audio thread, disk driver only
    bool openDevice(std::string& error);    // the default device, playing

    Mixer mixer_;
    SDL_AudioDeviceID device_ = 0;
    int bufferFrames_ = 0;
    bool subsystem_ = false;
    bool opened_ = false;  // the device was opened (or failed to) at the first frame
    bool paceToClock_ = false;  // a file, not a device: keep it on real time
    Clock::time_point openedAt_;  // set before the audio thread starts, then only read
    std::uint64_t framesWritten_ = 0;  // audio thread only
    OnsetObserver onsetObserver_;      // main thread, as the rest below
    std::vector<Asked> asked_;
};

}  // namespace velmar
