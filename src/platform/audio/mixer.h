// Mixer: sums the playing voices into interleaved stereo float frames, -1..1.
//
// Each voice is resampled (linear interpolation) from its clip's rate and pitch to the
// output rate, scaled by its volume, wrapped when it loops and dropped when a clip that
// does not loop runs out. Mono clips go to both channels alike.
//
// Threads: play/change/stop/stopAll come from the main thread, mix() from the audio
// device's callback (one caller at a time). They meet only at a small command queue
// guarded by a mutex: the main thread appends under the lock, mix() swaps the queue out
// under the lock at the start of each buffer and then mixes its own voice list, which
// nothing else touches, without holding it. The queue keeps at most one command per
// source (later ones fold into earlier ones), so it stays small even when nothing
// mixes for a long time, as in a headless run. The audio thread drops its reference to
// a clip's samples when the voice ends; that frees them there only if the library has
// replaced the clip in the meantime.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/audio_backend.h"

namespace velmar {

class Mixer {
public:
    explicit Mixer(int outputRate = 44100);  // frames per second of the output

    int outputRate() const { return outputRate_; }

    void play(const Voice& voice);    // starts the source's voice, or restarts it
    void change(const Voice& voice);  // new volume, pitch and looping; keeps its place
    void stop(ObjectId source);
    void stopAll();

    void mix(float* out, std::size_t frames);  // overwrites frames x 2 floats

private:
    enum class Kind { Play, Change, Stop, StopAll };
    struct Command {
        Kind kind = Kind::Play;
        ObjectId source;
        std::shared_ptr<const std::vector<float>> samples;
        int sampleRate = 44100;
        float volume = 1;
        float pitch = 1;
        bool loop = false;
        double position = 0;  // seconds
    };
    struct Playing {
        ObjectId source;
        std::shared_ptr<const std::vector<float>> samples;
        double step = 1;      // clip frames per output frame
        double position = 0;  // clip frames
        float volume = 1;
        bool loop = false;
    };

    static Command commandOf(Kind kind, const Voice& voice);
    void post(Command command);
    void apply(const Command& command);                                 // audio side
    bool render(Playing& voice, float* out, std::size_t frames) const;  // false once it ended

    int outputRate_;
    std::mutex lock_;
    std::vector<Command> pending_;  // guarded by lock_
    std::vector<Command> taken_;    // audio side: the commands being applied
    std::vector<Playing> voices_;   // audio side only
};

}  // namespace velmar
