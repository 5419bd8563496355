// Mixer: sums the playing voices into interleaved stereo float frames, then limits the
// sum so no frame reaches full scale (limiter.h).
//
// Each voice is resampled (linear interpolation) from its clip's rate and pitch to the
// output rate, scaled by its volume and by its left and right shares (where it is heard
// from), wrapped when it loops and dropped when a clip that does not loop runs out. A
// change of level or place while a voice plays glides to the new value over
// kGlideFrames (about 5 ms), so a per-frame volume or panning update never clicks; a
// voice that starts is at its level from its first frame, so its onset stays sharp.
//
// Threads: play/change/stop/stopAll come from the main thread, mix() from the audio
// device's callback (one caller at a time). They meet only at a small command queue
// guarded by a mutex: the main thread appends under the lock, mix() swaps the queue out
// under the lock at the start of each buffer and then mixes its own voice list, which
// nothing else touches, without holding it. The queue keeps at most one command per
// source (later ones fold into earlier ones), and a stop or change of a source the audio
// side has no voice for cancels what was queued for it instead of queueing more, so the
// queue holds no more than the sources playing even when nothing mixes for a long
// time, as in a headless run that starts and stops thousands of sources. A voice's samples are asked for when
// mix() first plays it: a back end that feeds a device makes sure they exist before it
// queues the start (sdl_audio.h), so the audio thread never renders a clip; one that
// never mixes (a headless run) never makes them. The audio thread drops its reference
// to a clip's sound when the voice ends; that frees it there only if the library has
// replaced the clip in the meantime.
//
// The mixer counts the frames it has written since it was made, and notes where in
// that stream each voice's first frame landed (its onset): a voice starts at the first
// frame of the buffer whose mix() takes its start. The main thread takes those notes
// with takeOnsets(); a capture of the device's stream lines up with the game's clock
// by them (the program's --trace writes one line per onset).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/audio/limiter.h"

namespace velmar {

class Mixer {
public:
    static constexpr int kGlideFrames = 256;
    // Onsets kept for takeOnsets(): nobody taking them (a test mixing through the null
    // back end) keeps the memory flat, the oldest going first.
    static constexpr std::size_t kOnsetLimit = 256;

    struct Onset {
        std::uint64_t start;  // what play() returned for it
        std::uint64_t frame;  // the stream's frame, counted from the first mix()
    };

    explicit Mixer(int outputRate = 44100);  // frames per second of the output

    int outputRate() const { return outputRate_; }

    // Starts the source's voice, or restarts it; returns the start's number (counting
    // from 1), which its onset carries.
    std::uint64_t play(const Voice& voice);
    void change(const Voice& voice);  // new level, place, pitch and looping; keeps its place
    void stop(ObjectId source);
    void stopAll();

    void mix(float* out, std::size_t frames);  // overwrites frames x 2 floats
    std::size_t queued() const;  // commands waiting for the next mix()
    float limiterGain() const { return limiter_.gain(); }  // audio side: 1 unless limiting
    std::vector<Onset> takeOnsets();  // the voices started since the last call, in order
    std::uint64_t framesMixed() const;  // frames written by mix() so far

private:
    enum class Kind { Play, Change, Stop, StopAll };
    struct Command {
        Kind kind = Kind::Play;
        ObjectId source;
        std::shared_ptr<const ClipSound> sound;
        float gain[2] = {1, 1};  // volume times the channel's share
        float pitch = 1;
        bool loop = false;
        double position = 0;  // seconds
        std::uint64_t start = 0;  // a start's number
    };
    struct Playing {
        ObjectId source;
        std::shared_ptr<const ClipSound> sound;
        const std::vector<float>* samples = nullptr;  // the sound's, rendered
        double step = 1;      // clip frames per output frame
        double position = 0;  // clip frames
        float gain[2] = {1, 1};    // heard now, per channel
        float target[2] = {1, 1};  // gliding towards
        int glideLeft = 0;         // output frames of the glide still to go
        bool loop = false;
    };

    static Command commandOf(Kind kind, const Voice& voice);
    void post(Command command);
    void apply(const Command& command);                                 // audio side
    bool render(Playing& voice, float* out, std::size_t frames) const;  // false once it ended
    bool heard(ObjectId source) const;  // under lock_: has a voice once the queue is applied
    void noteTaken();                   // under lock_: heard_ after mix() took the queue
    double stepOf(float pitch, const ClipSound& sound) const;  // clip frames per output frame

    int outputRate_;
    mutable std::mutex lock_;
    std::vector<Command> pending_;  // guarded by lock_
    // Guarded by lock_: the sources with a voice on the audio side, as of the last time
    // mix() took the queue, counting what it took then.
    std::vector<ObjectId> heard_;
    std::vector<Onset> onsets_;     // guarded by lock_
    std::uint64_t mixed_ = 0;       // guarded by lock_: frames written by mix()
    std::uint64_t starts_ = 0;      // guarded by lock_: play() calls so far
    std::vector<Command> taken_;    // audio side: the commands being applied
    std::vector<Playing> voices_;   // audio side only
    Limiter limiter_;               // audio side only
};

}  // namespace velmar
