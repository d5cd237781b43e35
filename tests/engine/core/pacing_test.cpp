#include <gtest/gtest.h>

#include <chrono>

#include "core/FramePacer.h"

using namespace Engine;
using namespace std::chrono_literals;
using Clock = FramePacer::Clock;

namespace {

// Runs frames on a fake clock: each frame sleeps until its deadline, oversleeps by `late`, then
// works for `work`. Returns the start time of every frame.
std::vector<Clock::time_point> RunFrames(FramePacer& pacer, Clock::time_point& now, int frames, Clock::duration late,
                                   Clock::duration work) {
    std::vector<Clock::time_point> starts;
    for (int i = 0; i < frames; ++i) {
        Clock::time_point due = pacer.Due(now);
        if (due > now) now = due + late;
        pacer.FrameStarted(now);
        starts.push_back(now);
        now += work;
    }
    return starts;
}

constexpr auto kFrame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));

}  // namespace

// Oversleeping every frame must not slow the rate: deadlines stay on the ideal schedule.
TEST(FramePacer, OversleepsDoNotAccumulate) {
    FramePacer pacer;
    pacer.SetInterval(kFrame);
    Clock::time_point now{};
    auto starts = RunFrames(pacer, now, 601, 300us, 4ms);
    double seconds = std::chrono::duration<double>(starts.back() - starts.front()).count();
    EXPECT_NEAR(600 / seconds, 60.0, 0.05);
    // Every frame starts within one oversleep of its ideal time.
    for (size_t i = 0; i < starts.size(); ++i)
        EXPECT_LE(starts[i] - (starts.front() + kFrame * static_cast<int>(i)), 300us) << "frame " << i;
}

// A few slow frames are made up by the following ones; a long stall restarts the schedule instead of
// running the missed frames back to back.
TEST(FramePacer, ShortLagsCatchUpAndALongStallResets) {
    FramePacer pacer;
    pacer.SetInterval(kFrame);
    Clock::time_point now{};
    RunFrames(pacer, now, 10, 0us, 2ms);
    now += 2 * kFrame;  // a hitch of two frames
    Clock::time_point hitch = now;
    auto after = RunFrames(pacer, now, 3, 0us, 2ms);
    EXPECT_EQ(after[0], hitch);
    EXPECT_EQ(after[1], hitch + 2ms);  // due already: starts at once

    now += 2s;  // a stall (a dragged window, a debugger)
    Clock::time_point resumed = now;
    auto late = RunFrames(pacer, now, 3, 0us, 2ms);
    EXPECT_EQ(late[0], resumed);
    EXPECT_EQ(late[1], resumed + kFrame);  // paced again at once, not two seconds of frames at full speed
    EXPECT_EQ(late[2], resumed + 2 * kFrame);
}

TEST(FramePacer, NoIntervalNeverWaitsAndANewIntervalStartsANewSchedule) {
    FramePacer pacer;
    Clock::time_point now{};
    EXPECT_EQ(pacer.Due(now), now);
    pacer.FrameStarted(now);
    EXPECT_EQ(pacer.Due(now), now);

    pacer.SetInterval(kFrame);
    RunFrames(pacer, now, 5, 0us, 1ms);
    pacer.SetInterval(kFrame * 2);
    EXPECT_EQ(pacer.Due(now), now);  // the first frame at the new rate is not held back
    pacer.FrameStarted(now);
    EXPECT_EQ(pacer.Due(now), now + kFrame * 2);
}

TEST(FrameTimeStats, MeanRateAndWorstFrame) {
    FrameTimeStats stats;
    EXPECT_EQ(stats.MeanFps(), 0.0);
    for (int i = 0; i < 59; ++i) stats.Add(1.0 / 60.0);
    stats.Add(0.05);
    EXPECT_EQ(stats.frames, 60);
    EXPECT_NEAR(stats.MeanFps(), 60.0 / (59.0 / 60.0 + 0.05), 1e-9);
    EXPECT_DOUBLE_EQ(stats.worstSeconds, 0.05);
}
