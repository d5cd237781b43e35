/*
 * Runs a real application with tracing open on a temporary file, then reads the file back and
 * checks its lines against the application's clock. The order is the point: an event goes out
 * before Open, during tracing and after Close. A second test checks that a failed Open throws and
 * leaves no active log behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/Application.h"
#include "core/Scene.h"
#include "core/SceneManager.h"
#include "serialization/Json.h"
#include "serialization/TraceLog.h"

namespace {

// Parses line by line, so an event spread over several lines would not parse. A file that can't be
// opened gives an empty vector.
std::vector<Engine::Json> ReadLines(const std::filesystem::path& path) {
    std::vector<Engine::Json> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) out.push_back(Engine::Json::parse(line));
    return out;
}

}  // namespace

// Each event is one JSON object a line with the frame and the game time; scene activations are
// written by the log itself; once closed, tracing writes nothing.
TEST(TraceLog, WritesOneEventALineWithFrameAndGameTimeOnlyWhileOpen) {
    // The process id keeps test runs going on at the same time from writing to one file.
    const auto path = std::filesystem::temp_directory_path() / ("clawdrop-trace-" + std::to_string(::getpid()) + ".jsonl");
    Engine::Application app;
    EXPECT_EQ(Engine::TraceLog::Active(), nullptr);
    ENGINE_TRACE("ignored", {{"n", 1}});
    auto& trace = app.GetService<Engine::TraceLog>();
    trace.Open(path.string());
    app.Scenes().RegisterBuiltInScene("Traced", [](Engine::Scene&) {});
    app.Scenes().LoadScene("Traced", Engine::SceneSource::BuiltIn);
    app.RunFrames(3);
    ENGINE_TRACE("catch", {{"step", "lift"}, {"x", 1.5}});
    ENGINE_TRACE("bare");
    trace.Close();
    ENGINE_TRACE("after", {{"n", 2}});
    const auto lines = ReadLines(path);
    std::filesystem::remove(path);

    std::vector<std::string> events;
    for (const auto& l : lines) {
        ASSERT_TRUE(l.contains("frame") && l.contains("t") && l.contains("event")) << l.dump();
        // A scene event carries its scene in "name", so "scene" with the name "Traced" becomes
        // "scene:Traced".
        events.push_back(l["event"].get<std::string>() + (l.contains("name") ? ":" + l["name"].get<std::string>() : ""));
    }
    EXPECT_NE(std::find(events.begin(), events.end(), "scene:Traced"), events.end());
    // Guards the index below: with fewer than two lines, the unsigned size() - 2 would wrap
    // around.
    ASSERT_GE(lines.size(), 2u);
    const auto& lift = lines[lines.size() - 2];
    EXPECT_EQ(lift["event"], "catch");
    EXPECT_EQ(lift["step"], "lift");
    EXPECT_DOUBLE_EQ(lift["x"].get<double>(), 1.5);
    // No frame runs after this event, so the application's clock still shows the values it was
    // written with.
    EXPECT_EQ(lift["frame"].get<uint64_t>(), app.Time().frameCount);
    EXPECT_NEAR(lift["t"].get<double>(), app.Time().time, 1e-4);
    EXPECT_EQ(lines.back()["event"], "bare");
    EXPECT_EQ(std::find(events.begin(), events.end(), "after"), events.end());
}

TEST(TraceLog, AnUnwritableFileIsAClearError) {
    Engine::Application app;
    try {
        app.GetService<Engine::TraceLog>().Open("/nonexistent-folder/trace.jsonl");
        FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent-folder/trace.jsonl"), std::string::npos);
    }
    EXPECT_EQ(Engine::TraceLog::Active(), nullptr);
}
