#include "platform/app/log.h"

#include <cstdio>
#include <mutex>

namespace velmar::log {
namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

void plainSink(Level level, std::string_view text) {
    // A string_view need not end in a zero byte, so the lengths are passed explicitly.
    std::fprintf(stderr, "velmar: %.*s: %.*s\n", static_cast<int>(levelName(level).size()),
                 levelName(level).data(), static_cast<int>(text.size()), text.data());
}

struct State {
    Sink sink;
    Level minimum = Level::Info;
    bool enabled = true;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

std::string_view levelName(Level level) {
    switch (level) {
        case Level::Debug: return "debug";
        case Level::Info: return "info";
        case Level::Warn: return "warn";
        case Level::Error: return "error";
    }
    return "info";
}

void write(Level level, std::string_view text) {
    std::lock_guard lock(sinkMutex());
    if (!state().enabled || static_cast<int>(level) < static_cast<int>(state().minimum)) return;
    if (state().sink) {
        state().sink(level, text);
    } else {
        plainSink(level, text);
    }
}

void setSink(Sink sink) {
    std::lock_guard lock(sinkMutex());
    state().sink = std::move(sink);
}

void setMinimumLevel(Level level) {
    std::lock_guard lock(sinkMutex());
    state().minimum = level;
}

void setEnabled(bool enabled) {
    std::lock_guard lock(sinkMutex());
    state().enabled = enabled;
}

bool isEnabled() {
    std::lock_guard lock(sinkMutex());
    return state().enabled;
}

Capture::Capture() {
    std::lock_guard lock(sinkMutex());
    // Nested captures must end in reverse order, since each puts back what it found here.
    previous_ = state().sink;
    previousMinimum_ = static_cast<int>(state().minimum);
    state().minimum = Level::Debug;
    // The sink keeps a pointer to this object, which is why Capture cannot be copied.
    state().sink = [this](Level level, std::string_view text) {
        text_ += levelName(level);
        text_ += ": ";
        text_ += text;
        text_ += '\n';
    };
}

Capture::~Capture() {
    std::lock_guard lock(sinkMutex());
    state().sink = previous_;
    state().minimum = static_cast<Level>(previousMinimum_);
}

int Capture::count(std::string_view part) const {
    int n = 0;
    size_t start = 0;
    while (start < text_.size()) {
        size_t end = text_.find('\n', start);
        if (end == std::string::npos) end = text_.size();
        // A line counts once however often it contains part.
        if (std::string_view(text_).substr(start, end - start).find(part) != std::string_view::npos) ++n;
        start = end + 1;
    }
    return n;
}

}  // namespace velmar::log
