#include "platform/runtime/session_recorder.h"

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmar {

namespace {

// A device event as the script line that feeds it again.
std::optional<ScriptLine> lineOf(const Input::Fed& e) {
    ScriptLine line;
    auto name = [](std::span<const std::string_view> names, int index) {
        return index >= 0 && static_cast<std::size_t>(index) < names.size()
                   ? std::string(names[static_cast<std::size_t>(index)])
                   : std::string();
    };
    using Kind = Input::Kind;
    switch (e.kind) {
        case Kind::KeyDown:
        case Kind::KeyUp:
            line.action = ScriptLine::Action::Key;
            line.key = name(Input::keyNames(), e.index);
            line.down = e.kind == Kind::KeyDown;
            break;
        case Kind::PadDown:
        case Kind::PadUp:
            line.action = ScriptLine::Action::Pad;
            line.key = name(Input::gamepadButtonNames(), e.index);
            line.down = e.kind == Kind::PadDown;
            break;
        case Kind::PadAxis:
            line.action = ScriptLine::Action::Axis;
            line.key = name(Input::gamepadAxisNames(), e.index);
            line.amount = e.v.x;
            break;
        case Kind::PadConnected:
            line.action = ScriptLine::Action::Gamepad;
            line.down = e.index != 0;
            break;
        case Kind::Focus:
            line.action = ScriptLine::Action::Focus;
            line.down = e.index != 0;
            break;
        case Kind::PointerPress:
        case Kind::PointerRelease:
        case Kind::PointerMove:
            line.action = ScriptLine::Action::Mouse;
            line.change = e.kind == Kind::PointerPress     ? ScriptLine::Change::Down
                          : e.kind == Kind::PointerRelease ? ScriptLine::Change::Up
                                                           : ScriptLine::Change::Move;
            line.value = e.v;
            break;
        case Kind::TouchBegan:
        case Kind::TouchMoved:
        case Kind::TouchEnded:
        case Kind::TouchCanceled:
            if (e.index < 0 || static_cast<std::size_t>(e.index) >= InputScript::kMaxFingers)
                return std::nullopt;  // beyond the fingers a script names
            line.action = ScriptLine::Action::Touch;
            line.finger = e.index;
            line.phase = e.kind == Kind::TouchBegan   ? TouchPhase::Began
                         : e.kind == Kind::TouchMoved ? TouchPhase::Moved
                         : e.kind == Kind::TouchEnded ? TouchPhase::Ended
                                                      : TouchPhase::Canceled;
            line.value = e.v;
            break;
    }
    if ((line.action == ScriptLine::Action::Key || line.action == ScriptLine::Action::Pad ||
         line.action == ScriptLine::Action::Axis) &&
        line.key.empty())
        return std::nullopt;
    return line;
}

std::string sessionJson(const RecordedSession& s) {
    nlohmann::ordered_json store = nlohmann::ordered_json::object();
    for (const auto& [key, value] : s.store) store[key] = value;
    nlohmann::ordered_json session{
        {"version", 1},
        {"source", s.source == RecordedSession::Source::Window ? "window" : "headless"},
        {"seed", s.seed},
        {"scene", s.scene},
        {"sets", s.sets},
        {"store", store},
    };
    if (s.memoryMb) session["memoryMb"] = *s.memoryMb;
    if (s.quality) session["quality"] = *s.quality;
    session["ads"] = s.ads;
    session["analytics"] = s.analytics;
    nlohmann::ordered_json line{{"t", 0}, {"session", session}};
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::unique_ptr<SessionRecorder> SessionRecorder::create(const std::filesystem::path& file,
                                                         std::string& error) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) {
        error = "cannot write " + file.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        error = "cannot write " + file.string() + ": not a regular file";
        return nullptr;
    }
    std::FILE* out = ::fdopen(fd, "w");
    if (!out) {
        ::close(fd);
        error = "cannot write " + file.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<SessionRecorder>(new SessionRecorder(out, file));
}

SessionRecorder::SessionRecorder(std::FILE* out, std::filesystem::path file)
    : out_(out), file_(std::move(file)) {}

SessionRecorder::~SessionRecorder() {
    if (out_) std::fclose(out_);
}

void SessionRecorder::write(const std::string& line) {
    if (std::fputs(line.c_str(), out_) == EOF || std::fputc('\n', out_) == EOF) failed_ = true;
}

void SessionRecorder::start(const RecordedSession& session) {
    write(sessionJson(session));
}

void SessionRecorder::fed(const Input::Fed& event) {
    if (!capturing_) return;
    std::optional<ScriptLine> line = lineOf(event);
    if (!line) return;
    // Only the last of the mouse's moves in a row counts (Input keeps its position), so
    // a fast mouse does not fill the file.
    if (line->action == ScriptLine::Action::Mouse && line->change == ScriptLine::Change::Move &&
        !heard_.empty() && heard_.back().action == ScriptLine::Action::Mouse &&
        heard_.back().change == ScriptLine::Change::Move) {
        heard_.back() = *line;
        return;
    }
    heard_.push_back(*line);
}

void SessionRecorder::pointer(bool down, Vec2 at) {
    if (!capturing_) return;
    ScriptLine line;
    line.action = ScriptLine::Action::Pointer;
    line.down = down;
    line.change = down ? ScriptLine::Change::Down : ScriptLine::Change::Up;
    line.value = at;
    heard_.push_back(line);
}

void SessionRecorder::scriptLines(const std::vector<ScriptLine>& lines) {
    script_ = lines;
    scriptNext_ = 0;
}

void SessionRecorder::frame(double step, double frameTime, Vec2 screen) {
    if (steps_.empty()) stepsStart_ = frameTime - step;
    if (!screen_ || !(*screen_ == screen)) {
        ScriptLine line;
        line.action = ScriptLine::Action::Screen;
        line.value = screen;
        line.t = frameTime;
        pending_.push_back(line);
        screen_ = screen;
    }
    for (ScriptLine& line : heard_) {
        line.t = frameTime;
        pending_.push_back(std::move(line));
    }
    heard_.clear();
    steps_.push_back(step);
    if (steps_.size() >= kStepsPerLine) flush();
}

void SessionRecorder::flush() {
    if (steps_.empty()) return;
    nlohmann::ordered_json steps{{"t", stepsStart_}, {"steps", steps_}};
    write(steps.dump());
    double end = stepsStart_;
    for (double s : steps_) end += s;
    // A headless run's own lines up to the end of these frames, then the heard ones
    // (a run has one or the other).
    while (scriptNext_ < script_.size() && script_[scriptNext_].t < end) {
        write(scriptLineJson(script_[scriptNext_++]));
    }
    for (const ScriptLine& line : pending_) write(scriptLineJson(line));
    pending_.clear();
    steps_.clear();
    std::fflush(out_);
}

bool SessionRecorder::finish(std::string& error) {
    flush();
    // Script lines past the last frame never ran; they are left out.
    if (std::fflush(out_) != 0 || failed_) {
        error = "cannot write " + file_.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace velmar
