#pragma once
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/Application.h"
#include "core/Event.h"

namespace Engine {

struct TraceField;

// The value of one field of a trace line: null, true or false, a number, a text, a list of
// values or an object of named fields. The places that trace include this header only, so it
// holds its values itself and the log turns them into JSON.
class TraceValue {
public:
    TraceValue(std::nullptr_t = nullptr) {}
    TraceValue(bool value) : _value(value) {}
    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
    TraceValue(T value) {
        if constexpr (std::is_signed_v<T>)
            _value = static_cast<int64_t>(value);
        else
            _value = static_cast<uint64_t>(value);
    }
    // A float is written as the double it widens to, digit for digit.
    TraceValue(double value) : _value(value) {}
    TraceValue(const char* text) : _value(std::string(text)) {}
    TraceValue(std::string text) : _value(std::move(text)) {}
    TraceValue(std::vector<TraceValue> list) : _value(std::move(list)) {}
    TraceValue(std::vector<TraceField> fields) : _value(std::move(fields)) {}

    using Value = std::variant<std::nullptr_t, bool, int64_t, uint64_t, double, std::string, std::vector<TraceValue>,
                               std::vector<TraceField>>;
    const Value& Get() const { return _value; }

private:
    Value _value;
};

struct TraceField {
    std::string key;
    TraceValue value;
};
using TraceFields = std::vector<TraceField>;

// A JSON-lines event log for tests and tools: every line is one object with "frame" (frames
// completed), "t" (scaled game seconds), "event" and the event's own fields. The log is the
// application's, so a run's log ends with it. While no log is open, tracing costs one service
// look-up and builds nothing. Call it as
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
    static TraceLog* Active();
    void Write(std::string_view event, std::initializer_list<TraceField> fields = {});

private:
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
            engineTraceLog_->Write(event __VA_OPT__(, __VA_ARGS__));                      \
    } while (0)
