// SdlAudio: the back end that plays through the default SDL audio device.
//
// The device runs at 44.1 kHz, stereo, 32-bit float, with a small buffer so a sound
// starts within a few hundredths of a second of the frame that started it. The device's
// callback runs on SDL's audio thread and only asks the Mixer for the next buffer; the
// mixer's command queue is the one place the two threads meet. Starts, changes and stops
// from the audio system go to the mixer as commands.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/audio/audio_backend.h"
#include "platform/audio/mixer.h"

namespace velmar {

class SdlAudio final : public AudioBackend {
public:
    static constexpr int kRate = 44100;
    static constexpr int kBufferFrames = 1024;

    // The default device, playing; null with the reason in `error` if none can be opened.
    static std::unique_ptr<SdlAudio> open(std::string& error);
    ~SdlAudio() override;  // closes the device: the callback is over before the mixer goes
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    std::string deviceDriver() const;  // the SDL audio driver in use ("pulseaudio", ...)
    int bufferFrames() const { return bufferFrames_; }  // as the device granted it

    void started(const Voice& voice, double realTime) override;
    void changed(const Voice& voice, double realTime) override;
    void stopped(const Voice& voice, double realTime) override;
    void mix(float* out, std::size_t frames) override { mixer_.mix(out, frames); }

private:
    SdlAudio() : mixer_(kRate) {}
    static void callback(void* self, Uint8* stream, int bytes);  // the audio thread

    Mixer mixer_;
    SDL_AudioDeviceID device_ = 0;
    int bufferFrames_ = 0;
    bool subsystem_ = false;
};

}  // namespace velmar
