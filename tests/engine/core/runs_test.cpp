#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "bus/GlobalMessagePipe.h"
#include "bus/MessageBus.h"
#include "core/Application.h"
#include "core/GameObject.h"
#include "core/Random.h"
#include "core/Scene.h"
#include "di/LifetimeScope.h"
#include "render/Renderer.h"
#include "render/SoftwareCanvas.h"
#include "serialization/TraceLog.h"

using namespace Engine;

namespace {

// Tests, tools and benchmarks run one application after another in one process: whatever the
// first sets must be gone when the next starts. Each case sets its state, checks that it took
// hold, and checks that a second application made after the first ended starts without it.
TEST(Runs, WhatOneApplicationSetsIsGoneInTheNext) {
    const auto tracePath =
        std::filesystem::temp_directory_path() / ("clawdrop-runs-" + std::to_string(::getpid()) + ".jsonl");
    MessageBus outlivesItsRun;
    float firstDrawOfSeed = 0.f;
    int threadsSet = 0;

    struct Case {
        const char* name;
        std::function<void(Application&)> set;
        std::function<bool()> inForce;
    };
    const Case cases[] = {
        {"an open trace log", [&](Application& app) { app.GetService<TraceLog>().Open(tracePath.string()); },
         [] { return TraceLog::Active() != nullptr; }},
        {"the root scope",
         [](Application& app) {
             GameObject* root = app.Scenes().ActiveScene().CreateObject("Root");
             root->SetActive(false);
             root->AddComponent<LifetimeScope>().SetRoot(true);
             root->SetActive(true);
         },
         [] { return LifetimeScope::Root() != nullptr; }},
        {"a sorting layer", [](Application&) { SortingLayers::Define("Far", -7); },
         [] { return SortingLayers::Value("Far") == -7 && SortingLayers::Name(-7) == "Far"; }},
        {"the seed",
         [&](Application&) {
             Random::Seed(99);
             firstDrawOfSeed = Random::Value();
             Random::Seed(99);
         },
         [&] { return Random::Value() == firstDrawOfSeed; }},
        {"the raster worker count",
         [&](Application&) {
             threadsSet = SoftwareCanvas::WorkerThreads() + 2;
             SoftwareCanvas::SetWorkerThreads(threadsSet);
         },
         [&] { return SoftwareCanvas::WorkerThreads() == threadsSet; }},
        {"the global message pipe's bus", [&](Application&) { GlobalMessagePipe::SetProvider(&outlivesItsRun); },
         [] { return GlobalMessagePipe::IsSet(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            Application first;
            c.set(first);
            ASSERT_TRUE(c.inForce()) << "the first run set it";
        }
        Application second;
        EXPECT_FALSE(c.inForce()) << "the second run starts without it";
    }
    std::filesystem::remove(tracePath);
}

// Effects name themselves from the id stream: however many ids a run makes, the seed gives the
// game the same draws, so naming things never changes a seeded run's outcome.
TEST(Runs, MakingIdsNeverShiftsTheSeededDraws) {
    auto draws = [](bool makeIds) {
        Application app;
        Random::Seed(2);
        std::vector<float> out;
        for (int i = 0; i < 8; ++i) {
            if (makeIds) Random::IdBits();
            out.push_back(Random::Range(-1.f, 1.f));
            out.push_back(static_cast<float>(Random::Range(0, 1000)));
        }
        return out;
    };
    EXPECT_EQ(draws(true), draws(false));
}

}  // namespace
