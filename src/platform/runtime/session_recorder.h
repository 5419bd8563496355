// SessionRecorder (--record FILE): writes a played session as an input script that
// replays it exactly, headless (input_script.h has the format).
//
// The first line is the session: the seed, the first scene, the game-state fields set,
// the saved values at the start, the system memory and quality level the game was
// given, the ad and analytics settings. Then, in order of loop time, every frame's time
// step ("steps" lines of up to kStepsPerLine frames) and, for a window, everything its
// devices fed between frames, each line stamped with the loop time of the frame it
// counted for: keys, mouse, touches, pads, focus, the presses the window handed to the
// interface, and the interface's size whenever it changed. A headless run's recording
// holds its own script's lines instead (what fed it).
//
// The file is written as the session goes, a batch of frames at a time, so a crash
// loses at most the last batch; finish() writes the rest.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/input/input_script.h"

namespace velmar {

class SessionRecorder {
public:
    static constexpr std::size_t kStepsPerLine = 60;  // frames a steps line holds

    // Creates (or empties) the file; null with `error` when it cannot be written. Only a
    // regular file is written over: a FIFO or a device at the name is refused.
    static std::unique_ptr<SessionRecorder> create(const std::filesystem::path& file,
                                                   std::string& error);
    ~SessionRecorder();
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    void start(const RecordedSession& session);  // the first line

    // Device events: heard only while capturing (the window's event pump), and given to
    // the next frame that runs.
    void setCapturing(bool on) { capturing_ = on; }
    void fed(const Input::Fed& event);          // Input's feed observer
    void pointer(bool down, Vec2 at);           // the window's press of the interface
    void scriptLines(const std::vector<ScriptLine>& lines);  // a headless run's script

    // A frame is about to run: `step` seconds, ending at loop time `frameTime`, with the
    // interface at `screen` pixels. Events heard since the last frame belong to it.
    void frame(double step, double frameTime, Vec2 screen);

    // Writes what is still held; false with `error` when the file could not be written.
    bool finish(std::string& error);

    const std::filesystem::path& file() const { return file_; }

private:
    SessionRecorder(std::FILE* out, std::filesystem::path file);
    void flush();  // the steps held, then the lines of their frames
    void write(const std::string& line);

    std::FILE* out_;
    std::filesystem::path file_;
    bool capturing_ = false;
    bool failed_ = false;                // a write failed; finish() reports it
    std::vector<ScriptLine> heard_;      // since the last frame
    std::vector<double> steps_;          // frames not written yet
    double stepsStart_ = 0;              // loop time the first of them starts at
    std::vector<ScriptLine> pending_;    // their lines
    std::vector<ScriptLine> script_;     // a headless run's own lines, by time
    std::size_t scriptNext_ = 0;
    std::optional<Vec2> screen_;         // the last screen size written
};

}  // namespace velmar
