// SdlAudio: the audio device, fed by the mixer from SDL's audio thread.
#include "platform/audio/sdl_audio.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "platform/app/log.h"
#include "platform/audio/clip_library.h"

namespace velmar {

namespace {
constexpr const char* kDiskDelayVariable = "SDL_DISKAUDIODELAY";  // ms between buffers
}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::open(std::string& error) {
    std::unique_ptr<SdlAudio> audio(new SdlAudio());
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    audio->subsystem_ = true;
    audio->paceToClock_ = audio->deviceDriver() == "disk";
    // Everything may be heard from now on: have every clip ready before it is needed.
    audioClips().prepareInBackground();
    return audio;
}

bool SdlAudio::openDevice(std::string& error) {
    // The disk driver's own pause between buffers would add to ours: cut to a
    // millisecond, the callback alone keeps it on real time (unless whoever runs us chose
    // a pause). Not to nothing: until the device is unpaused SDL writes silence, and
    // without any pause it would write a burst of it ahead of the first real buffer.
    if (paceToClock_) setenv(kDiskDelayVariable, "1", 0);
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = &SdlAudio::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    openedAt_ = Clock::now();  // before the audio thread starts, which reads it
    // No changes allowed: SDL converts if the hardware differs, so the callback always
    // gets the float stereo frames the mixer writes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        error = SDL_GetError();
        return false;
    }
    bufferFrames_ = have.samples;
    SDL_PauseAudioDevice(device_, 0);
    return true;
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
    auto* audio = static_cast<SdlAudio*>(self);
    auto frames = static_cast<std::size_t>(bytes) / (2 * sizeof(float));
    if (audio->paceToClock_) audio->keepRealTime(frames);
    audio->mixer_.mix(reinterpret_cast<float*>(stream), frames);
}

// Waits until this buffer is due: its first frame's time after the device opened. A
// buffer that is late (a busy machine, an audio thread slow to start) is not waited
// for, so the next ones catch up and the file stays on the clock it started on.
void SdlAudio::keepRealTime(std::size_t frames) {
    const auto due = openedAt_ + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(
                                         static_cast<double>(framesWritten_) / kRate));
    std::this_thread::sleep_until(due);
    framesWritten_ += frames;
}

void SdlAudio::frameStarted(double) {
    tellOnsets();
    if (opened_) return;
    opened_ = true;
    std::string error;
    if (!openDevice(error)) log::warn("no sound: cannot open the audio device: " + error);
}

void SdlAudio::started(const Voice& voice, double realTime) {
    // Rendered here on the main thread (if the library's worker has not done it yet), so
    // the audio thread never synthesises a clip while the device waits for its buffer.
    if (voice.sound) voice.sound->samples();
    const std::uint64_t start = mixer_.play(voice);
    if (!onsetObserver_) return;
    if (asked_.size() == kAskedLimit) asked_.erase(asked_.begin());
    asked_.push_back(Asked{start, voice.path, voice.clip, realTime});
}

void SdlAudio::tellOnsets() {
    if (!onsetObserver_) return;
    for (const Mixer::Onset& onset : mixer_.takeOnsets()) {
        auto it = std::find_if(asked_.begin(), asked_.end(),
                               [&](const Asked& a) { return a.start == onset.start; });
        if (it == asked_.end()) continue;
        onsetObserver_(SoundOnset{it->path, it->clip, it->asked, onset.frame, kRate});
        asked_.erase(it);
    }
}
void SdlAudio::changed(const Voice& voice, double) {
    mixer_.change(voice);
}
void SdlAudio::stopped(const Voice& voice, double) {
    mixer_.stop(voice.source);
}

}  // namespace velmar
