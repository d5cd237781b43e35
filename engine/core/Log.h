#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace Engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string message;
};

// The engine log: standard error by default; a test may capture it.
class Log {
public:
    static void Info(const std::string& message);
    static void Warning(const std::string& message);
    static void Error(const std::string& message);
    static void Write(LogLevel level, const std::string& message);
    // Below this level nothing reaches standard error (captures still see everything).
    static void SetMinimumLevel(LogLevel level);
};

// Collects every entry written while it lives (nested captures each see everything).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::vector<LogEntry> Entries() const;
    bool Contains(const std::string& fragment) const;
    bool Contains(LogLevel level, const std::string& fragment) const;
    size_t Count(LogLevel level) const;
    void Clear();
    // Keeps captured lines off standard error while this capture lives.
    void SetSilent(bool silent) { _silent = silent; }

private:
    friend class Log;
    void Add(const LogEntry& entry);
    mutable std::mutex _mutex;
    std::vector<LogEntry> _entries;
    bool _silent = true;
};

}  // namespace Engine
