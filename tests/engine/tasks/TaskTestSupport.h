#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Application.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "tasks/Tasks.h"

namespace TaskTests {

using namespace Engine;

// Where and when a continuation ran.
struct Mark {
    bool done = false;
    int frame = -1;
    FramePhase phase = FramePhase::Count;
};

inline Mark Now(Application& app) { return {true, static_cast<int>(app.Time().frameCount), app.CurrentPhase()}; }

// A headless application on the fixed 1/60 s clock with the scheduler made up front.
class TaskFixture : public ::testing::Test {
protected:
    TaskFixture() : scheduler(app.GetService<TaskScheduler>()) { logs.SetSilent(true); }

    // Steps frames until the condition holds; returns false if it never did.
    template <class F>
    bool RunUntil(F&& condition, int maxFrames = 1000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (condition()) return true;
            app.Step();
        }
        return condition();
    }

    LogCapture logs;
    Application app;
    TaskScheduler& scheduler;
};

// Counts its destructions: a local of a coroutine shows whether its frame was destroyed.
struct Guard {
    explicit Guard(int& counter) : destroyed(counter) {}
    ~Guard() { ++destroyed; }
    int& destroyed;
};

inline Task<> Never() { co_await Delay(1e9); }

inline Task<int> ValueAfterFrames(int frames, int value) {
    co_await Frames(frames);
    co_return value;
}

inline Task<> FailAfterFrames(int frames, std::string message) {
    co_await Frames(frames);
    throw std::runtime_error(message);
}

inline Task<> CancelAfterFrames(int frames) {
    co_await Frames(frames);
    throw OperationCanceled();
}

}  // namespace TaskTests
