/*
 * Sends each message to the registered captures and then, if its level is high enough and no
 * capture is silent, to standard error. One process-wide mutex guards the capture list and the
 * minimum level, while each capture has its own mutex for its entries. Write takes the shared one
 * first, then the capture's.
 */
#include "core/Log.h"

#include <algorithm>
#include <cstdio>

namespace Engine {

// The log is the process's, as standard error is: any thread may write to it, and a capture
// lasts only as long as the test that holds it, so no run leaves anything behind in it.
namespace {
std::mutex& Mutex() {
    // Built on first use, so code that logs during static initialization finds it ready.
    static std::mutex m;
    return m;
}
std::vector<LogCapture*>& Captures() {
    static std::vector<LogCapture*> c;
    return c;
}
LogLevel& MinimumLevel() {
    static LogLevel level = LogLevel::Info;
    return level;
}
const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "[info] ";
        case LogLevel::Warning: return "[warning] ";
        case LogLevel::Error: return "[error] ";
    }
    return "";
}
}  // namespace

void Log::Info(const std::string& message) { Write(LogLevel::Info, message); }
void Log::Warning(const std::string& message) { Write(LogLevel::Warning, message); }
void Log::Error(const std::string& message) { Write(LogLevel::Error, message); }

void Log::SetMinimumLevel(LogLevel level) {
    std::lock_guard lock(Mutex());
    MinimumLevel() = level;
}

void Log::Write(LogLevel level, const std::string& message) {
    std::lock_guard lock(Mutex());
    bool silent = false;
    // Captures are served before the level test. With the minimum at Warning, an Info entry is
    // still stored but not printed.
    for (LogCapture* c : Captures()) {
        c->Add({level, message});
        // One silent capture is enough to hold the line back, even when others are not silent.
        silent = silent || c->_silent;
    }
    if (!silent && level >= MinimumLevel()) std::fprintf(stderr, "%s%s\n", Prefix(level), message.c_str());
}

LogCapture::LogCapture() {
    std::lock_guard lock(Mutex());
    Captures().push_back(this);
}

LogCapture::~LogCapture() {
    // Waits for a Write in progress, so the entry loop does not reach a capture that has been
    // destroyed.
    std::lock_guard lock(Mutex());
    auto& c = Captures();
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

void LogCapture::Add(const LogEntry& entry) {
    std::lock_guard lock(_mutex);
    _entries.push_back(entry);
}

std::vector<LogEntry> LogCapture::Entries() const {
    std::lock_guard lock(_mutex);
    // The copy is made under the lock, so the caller can walk it while other threads keep logging.
    return _entries;
}

bool LogCapture::Contains(const std::string& fragment) const {
    std::lock_guard lock(_mutex);
    return std::any_of(_entries.begin(), _entries.end(),
                       [&](const LogEntry& e) { return e.message.find(fragment) != std::string::npos; });
}

bool LogCapture::Contains(LogLevel level, const std::string& fragment) const {
    std::lock_guard lock(_mutex);
    return std::any_of(_entries.begin(), _entries.end(), [&](const LogEntry& e) {
        return e.level == level && e.message.find(fragment) != std::string::npos;
    });
}

size_t LogCapture::Count(LogLevel level) const {
    std::lock_guard lock(_mutex);
    return static_cast<size_t>(
        std::count_if(_entries.begin(), _entries.end(), [&](const LogEntry& e) { return e.level == level; }));
}

void LogCapture::Clear() {
    std::lock_guard lock(_mutex);
    _entries.clear();
}

}  // namespace Engine
