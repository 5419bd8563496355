// NullAudio: the record of what would have been heard.
#include "platform/audio/null_audio.h"

#include <algorithm>

namespace velmar {

namespace {
template <class List>
auto findSource(List& list, ObjectId source) {
    return std::find_if(list.begin(), list.end(), [&](const auto& p) {
        if constexpr (requires { p.source; }) {
            return p.source == source;
        } else {
            return p.first == source;
        }
    });
}
}  // namespace

bool NullAudio::isPlaying(std::string_view path) const {
    return std::any_of(playing_.begin(), playing_.end(),
                       [&](const PlayingSource& p) { return p.path == path; });
}

void NullAudio::append(Record record) {
    records_.push_back(std::move(record));
    if (records_.size() <= kRecordLimit) return;
    records_.pop_front();
    ++dropped_;
    std::erase_if(lastChange_, [&](const auto& c) { return c.second < dropped_; });
}

void NullAudio::started(const Voice& voice, double realTime) {
    std::erase_if(lastChange_, [&](const auto& c) { return c.first == voice.source; });
    append(Record{Event::Play, realTime, voice.source, voice.path, voice.clip, voice.volume});
    if (auto it = findSource(playing_, voice.source); it != playing_.end()) playing_.erase(it);
    playing_.push_back(PlayingSource{voice.source, voice.path, voice.clip, voice.volume, realTime});
    mixer_.play(voice);
}

void NullAudio::changed(const Voice& voice, double realTime) {
    Record r{Event::Change, realTime, voice.source, voice.path, voice.clip, voice.volume};
    auto last = findSource(lastChange_, voice.source);
    if (last != lastChange_.end()) {
        records_[last->second - dropped_] = std::move(r);
    } else {
        lastChange_.emplace_back(voice.source, dropped_ + records_.size());
        append(std::move(r));
    }
    if (auto it = findSource(playing_, voice.source); it != playing_.end())
        it->volume = voice.volume;
    mixer_.change(voice);
}

void NullAudio::stopped(const Voice& voice, double realTime) {
    std::erase_if(lastChange_, [&](const auto& c) { return c.first == voice.source; });
    append(Record{Event::Stop, realTime, voice.source, voice.path, voice.clip, voice.volume});
    if (auto it = findSource(playing_, voice.source); it != playing_.end()) playing_.erase(it);
    mixer_.stop(voice.source);
}

std::string_view eventName(NullAudio::Event event) {
    switch (event) {
        case NullAudio::Event::Play:
            return "play";
        case NullAudio::Event::Change:
            return "change";
        case NullAudio::Event::Stop:
            return "stop";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

}  // namespace velmar
