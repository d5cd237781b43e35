#pragma once
#include <algorithm>
#include <chrono>
#include <cstdint>

namespace Engine {

// Paces frames to a target rate on the ideal schedule: frame n is due at start + n * interval, so
// a frame that starts a little late (an oversleep) leaves the next deadline where it was instead of
// pushing every later one back. After a stall of more than a few frames the schedule starts again
// from the late frame rather than racing through the frames it missed.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    // Frames behind the schedule after which it restarts.
    static constexpr int kStallFrames = 4;

    // Zero or less: no pacing. A new interval starts a new schedule.
    void SetInterval(Clock::duration interval) {
        if (interval == _interval) return;
        _interval = interval;
        _scheduled = false;
    }
    Clock::duration Interval() const { return _interval; }
    bool Paced() const { return _interval > Clock::duration::zero(); }

    // When the next frame may start: now when it is already due or nothing is paced.
    Clock::time_point Due(Clock::time_point now) const {
        if (!Paced() || !_scheduled) return now;
        return std::max(now, _next);
    }
    // A frame starts at `start`: the deadline of the one after it moves on by one interval.
    void FrameStarted(Clock::time_point start) {
        if (!Paced()) return;
        if (!_scheduled || start - _next > _interval * kStallFrames) _next = start;
        _next += _interval;
        _scheduled = true;
    }

private:
    Clock::duration _interval{};
    Clock::time_point _next{};
    bool _scheduled = false;
};

// How long the frames of a real-time run took.
struct FrameTimeStats {
    int64_t frames = 0;
    double seconds = 0.0;
    double worstSeconds = 0.0;

    void Add(double frameSeconds) {
        ++frames;
        seconds += frameSeconds;
        worstSeconds = std::max(worstSeconds, frameSeconds);
    }
    double MeanFps() const { return seconds > 0.0 ? frames / seconds : 0.0; }
};

}  // namespace Engine
