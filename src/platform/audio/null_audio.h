// NullAudio: the back end of headless runs and tests. Nothing reaches a device; every
// start and stop is recorded with the real time, the source's object path, the clip
// and the volume, and the sources playing now can be asked for. Volume, place, pitch
// and loop changes are recorded too; the changes to one source since it last started
// fold into a single record holding the latest values, so a long fade or a car
// panning across the view does not grow the record by a line a frame. Only the latest
// kRecordLimit records are kept (the oldest go first), so a long headless session or a
// thousand restarts in one process keep their memory flat. It mixes like a
// real back end, so tests can hear what a device would; a run that never mixes never
// makes a clip's samples (clip_sound.h).
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/audio/mixer.h"

namespace velmar {

class NullAudio final : public AudioBackend {
public:
    enum class Event { Play, Change, Stop };
    struct Record {
        Event event;
        double realTime;  // seconds, the world's real clock
        ObjectId source;
        std::string path;
        std::string clip;
        float volume;
    };
    struct PlayingSource {
        ObjectId source;
        std::string path;
        std::string clip;
        float volume;
        double since;  // real time of its last start
    };

    static constexpr std::size_t kRecordLimit = 1024;

    const std::deque<Record>& records() const { return records_; }  // oldest first
    void clearRecords() {
        dropped_ += records_.size();
        records_.clear();
        lastChange_.clear();
    }
    const std::vector<PlayingSource>& playing() const { return playing_; }  // in start order
    bool isPlaying(std::string_view path) const;  // a source on that object plays
    Mixer& mixer() { return mixer_; }

    void started(const Voice& voice, double realTime) override;
    void changed(const Voice& voice, double realTime) override;
    void stopped(const Voice& voice, double realTime) override;
    void mix(float* out, std::size_t frames) override { mixer_.mix(out, frames); }

private:
    void append(Record record);  // drops the oldest record past the limit

    std::deque<Record> records_;
    std::size_t dropped_ = 0;  // records gone from the front: records_[0]'s number
    std::vector<PlayingSource> playing_;
    // For each source whose latest record is a change: that record's number (counting
    // dropped ones, so the number stays right as the front goes).
    std::vector<std::pair<ObjectId, std::size_t>> lastChange_;
    Mixer mixer_;
};

std::string_view eventName(NullAudio::Event event);  // "play", "change", "stop"

}  // namespace velmar
