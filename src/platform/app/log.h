// The debug log: development aids with no effect on play.
//
// Lines go to stderr as plain text ("velmar: warn: text"). With --trace they go to
// stdout as JSON lines instead ({"ev":"log","level":...,"text":...}); the runner
// installs that sink. Everything runs on the main thread except the few places that
// say otherwise, so the sink is guarded by a mutex anyway for those.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace velmar::log {

enum class Level { Debug, Info, Warn, Error };

std::string_view levelName(Level level);  // "debug", "info", "warn", "error"

using Sink = std::function<void(Level, std::string_view text)>;

void write(Level level, std::string_view text);  // to the current sink
void setSink(Sink sink);                         // null restores the plain stderr sink
void setMinimumLevel(Level level);               // lines below it are dropped (default Info)
// The game may switch its log off altogether (every line dropped) and on again.
void setEnabled(bool enabled);
bool isEnabled();

inline void debug(std::string_view text) { write(Level::Debug, text); }
inline void info(std::string_view text) { write(Level::Info, text); }
inline void warn(std::string_view text) { write(Level::Warn, text); }
inline void error(std::string_view text) { write(Level::Error, text); }

// Captures every line written while it lives (tests use it to check a log line).
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    const std::string& text() const { return text_; }  // all lines, each ending in '\n'
    bool contains(std::string_view part) const { return text_.find(part) != std::string::npos; }
    int count(std::string_view part) const;  // lines that contain part
private:
    std::string text_;
    Sink previous_;
    int previousMinimum_;
};

}  // namespace velmar::log
