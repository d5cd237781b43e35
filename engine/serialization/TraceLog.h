#pragma once
#include <fstream>
#include <string>
#include <string_view>

#include "core/Application.h"
#include "core/Event.h"
#include "serialization/Json.h"

namespace Engine {

// A JSON-lines event log for tests and tools: every line is one object with "frame" (frames
// completed), "t" (scaled game seconds), "event" and the event's own fields. While no log is
// open, tracing costs one pointer test and builds nothing. Call it as
//     ENGINE_TRACE("catch", {{"step", "lift"}});
class TraceLog : public Service {
public:
    explicit TraceLog(Application& app);
    ~TraceLog() override;

    // Starts writing to path (truncated); throws std::runtime_error naming it when it cannot.
    // Scene activations and unloads are written from then on.
    void Open(const std::string& path);
    void Close();
    bool IsOpen() const { return _out.is_open(); }

    // The open log of the current application, or null.
    static TraceLog* Active() { return s_active; }
    void Write(std::string_view event, const Json& fields = Json::object());

private:
    static inline TraceLog* s_active = nullptr;
    Application& _app;
    std::ofstream _out;
    std::string _path;
    Subscription _activated;
    Subscription _unloaded;
};

}  // namespace Engine

#define ENGINE_TRACE(event, ...)                                                          \
    do {                                                                                  \
        if (::Engine::TraceLog* engineTraceLog_ = ::Engine::TraceLog::Active())           \
            engineTraceLog_->Write(event __VA_OPT__(, ::Engine::Json(__VA_ARGS__)));      \
    } while (0)
