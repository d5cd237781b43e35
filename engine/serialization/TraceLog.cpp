/*
 * Writes trace events as one JSON object per line, and nothing while no file is open. Open also
 * subscribes to scene activation and unloading, so those events pass through the same Write as
 * everyone else's; Close undoes both. Callers reach the log through Active, which finds it among
 * the current application's services.
 */
#include "serialization/TraceLog.h"

#include <cmath>
#include <stdexcept>

#include "core/Scene.h"
#include "core/SceneManager.h"
#include "serialization/Json.h"

namespace Engine {

namespace {
Json ToJson(const TraceValue& value) {
    return std::visit(
        [](const auto& held) -> Json {
            using Held = std::decay_t<decltype(held)>;
            // Lists and objects recurse, so values may nest to any depth; the remaining
            // alternatives convert directly. A key repeated within an object keeps its last value.
            if constexpr (std::is_same_v<Held, std::vector<TraceValue>>) {
                Json list = Json::array();
                for (const TraceValue& element : held) list.push_back(ToJson(element));
                return list;
            } else if constexpr (std::is_same_v<Held, std::vector<TraceField>>) {
                Json object = Json::object();
                for (const TraceField& field : held) object[field.key] = ToJson(field.value);
                return object;
            } else {
                return Json(held);
            }
        },
        value.Get());
}
}  // namespace

TraceLog::TraceLog(Application& app) : _app(app) {}

// The scene callbacks capture this, so their subscriptions must end before the log does.
TraceLog::~TraceLog() { Close(); }

TraceLog* TraceLog::Active() {
    Application* app = Application::CurrentOrNull();
    TraceLog* log = app ? app->FindService<TraceLog>() : nullptr;
    return log && log->IsOpen() ? log : nullptr;
}

void TraceLog::Open(const std::string& path) {
    // Closing first drops the old subscriptions, so reopening doesn't write each scene event
    // twice. If the new file can't be opened, the log stays closed and unsubscribed.
    Close();
    _out.open(path, std::ios::out | std::ios::trunc);
    if (!_out) throw std::runtime_error("cannot write the trace file \"" + path + "\"");
    _path = path;
    SceneManager& scenes = _app.Scenes();
    _activated = scenes.sceneActivated.Add([this](Scene& scene) {
        Write("scene", {{"name", scene.Name()}, {"state", "activated"}});
    });
    _unloaded = scenes.sceneUnloaded.Add([this](Scene& scene) {
        Write("scene", {{"name", scene.Name()}, {"state", "unloaded"}});
    });
}

void TraceLog::Close() {
    // Also reached from Open on a fresh log and from the destructor after an earlier Close, so
    // each step has to cope with nothing to undo.
    _activated.Dispose();
    _unloaded.Dispose();
    if (_out.is_open()) _out.close();
}

void TraceLog::Write(std::string_view event, std::initializer_list<TraceField> fields) {
    if (!_out.is_open()) return;
    const TimeState& time = _app.Time();
    Json line = Json::object();
    line["frame"] = time.frameCount;
    // Rounds to four decimals: 1.23456 becomes 12345.6, then 12346, then 1.2346.
    line["t"] = std::round(time.time * 10000.0) / 10000.0;
    line["event"] = event;
    // Added after the standard keys, so an event field named "t" would replace the time.
    for (const TraceField& field : fields) line[field.key] = ToJson(field.value);
    _out << CompactJson(line) << '\n';
    // Flushing each line lets a reader follow the log during the run, and keeps finished lines if
    // the process dies.
    _out.flush();
}

}  // namespace Engine
