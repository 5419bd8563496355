// The two clocks and the shared time scale.
//
// Real time runs with the wall clock (or the headless virtual clock, exactly 1/60 s a
// frame). Game time is the frame delta, clamped to at most 1/3 s, times the time
// scale: slow motion (0.1) and pauses (0) slow it, real time never. Physics runs in
// fixed steps of 0.02 s of game time, as many as the game time that passed asks for.
#pragma once

#include <cstdint>
#include <functional>

namespace velmar {

class Time {
public:
    static constexpr double kFixedStep = 0.02;         // seconds of game time
    static constexpr double kMaximumDelta = 1.0 / 3.0;  // frame delta clamp

    double realTime() const { return realTime_; }     // real seconds since start
    double gameTime() const { return gameTime_; }     // game seconds since start
    float deltaTime() const {                         // game seconds of this frame
        return inFixedStep_ ? static_cast<float>(kFixedStep) : static_cast<float>(delta_);
    }
    float unscaledDeltaTime() const { return static_cast<float>(unscaledDelta_); }
    float fixedDeltaTime() const { return static_cast<float>(kFixedStep); }
    std::uint64_t frameCount() const { return frame_; }  // frames begun so far
    bool inFixedStep() const { return inFixedStep_; }
    // How far game time has run past the last fixed step, as a share of a step (0..1):
    // what is drawn between two physics steps is interpolated by this much.
    double fixedStepFraction() const { return fixedAccumulator_ / kFixedStep; }
    // The real time the fixed step now running stands for: a frame's steps are spread
    // over its real time as the game time they cover is, so input stamped with real
    // time reaches the step it belongs to at any frame rate. Outside a step, the
    // frame's real time.
    double stepRealTime() const;

    float timeScale() const { return scale_; }
    void setScale(float scale);  // clamped to >= 0; the observer hears real changes

    // The trace hears every change of the time scale.
    void setScaleObserver(std::function<void(float)> observer) { observer_ = std::move(observer); }

    // Frame loop only: advances the clocks by one frame of `realDelta` seconds and
    // returns how many fixed steps that frame owes.
    int beginFrame(double realDelta);
    void setInFixedStep(bool on);  // entering (true) and leaving (false) each step

private:
    double realTime_ = 0;
    double gameTime_ = 0;
    double delta_ = 0;
    double unscaledDelta_ = 0;
    double fixedAccumulator_ = 0;
    float scale_ = 1;
    std::uint64_t frame_ = 0;
    bool inFixedStep_ = false;
    int frameSteps_ = 0;  // steps this frame owes
    int stepsDone_ = 0;   // of them, finished
    std::function<void(float)> observer_;
};

}  // namespace velmar
