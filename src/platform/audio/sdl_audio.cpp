// SdlAudio: the audio device, fed by the mixer from SDL's audio thread.
#include "platform/audio/sdl_audio.h"

namespace velmar {

std::unique_ptr<SdlAudio> SdlAudio::open(std::string& error) {
    std::unique_ptr<SdlAudio> audio(new SdlAudio());
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    audio->subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = &SdlAudio::callback;
    want.userdata = audio.get();
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts if the hardware differs, so the callback always
    // gets the float stereo frames the mixer writes.
    audio->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio->device_ == 0) {
        error = SDL_GetError();
        return nullptr;  // the destructor quits the subsystem again
    }
    audio->bufferFrames_ = have.samples;
    SDL_PauseAudioDevice(audio->device_, 0);
    return audio;
}

SdlAudio::~SdlAudio() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string SdlAudio::deviceDriver() const {
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

void SdlAudio::callback(void* self, Uint8* stream, int bytes) {
    auto frames = static_cast<std::size_t>(bytes) / (2 * sizeof(float));
    static_cast<SdlAudio*>(self)->mixer_.mix(reinterpret_cast<float*>(stream), frames);
}

void SdlAudio::started(const Voice& voice, double) {
    mixer_.play(voice);
}
void SdlAudio::changed(const Voice& voice, double) {
    mixer_.change(voice);
}
void SdlAudio::stopped(const Voice& voice, double) {
    mixer_.stop(voice.source);
}

}  // namespace velmar
