/*
 * Performs save-file work as jobs on one queue and hands each caller a Job that holds the outcome
 * once the queued work has run. Write joins a waiting write to the same path, while the other
 * operations go through Post, which ends that joining. WriteNow does the disk work: it fills a
 * temporary file, flushes it and renames it over the target, so the target holds either the old
 * text or the whole new one.
 */
#include "Quoril/DataSave/SaveFileWriter.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace Quoril::DataSave {

namespace {

std::string ErrnoText() { return std::strerror(errno); }

void WriteAll(int fd, const std::string& text, const std::filesystem::path& temp) {
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        // write may take fewer bytes than asked, so the loop advances by what was accepted; an
        // interrupted call is simply repeated.
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("cannot write " + temp.string() + ": " + ErrnoText());
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
}

// A temporary of WriteNow: "<file name>.tmp-<pid>-<n>".
bool IsTemporaryOf(const std::string& name, const std::string& target, pid_t& pid) {
    const std::string prefix = target + ".tmp-";
    if (name.rfind(prefix, 0) != 0) return false;
    std::string rest = name.substr(prefix.size());
    auto dash = rest.find('-');
    // For "GameData.json.tmp-412-3" the rest is "412-3" and pid becomes 412; a missing or leading
    // dash means the name is not one of ours.
    if (dash == std::string::npos || dash == 0) return false;
    try {
        pid = static_cast<pid_t>(std::stol(rest.substr(0, dash)));
    } catch (const std::exception&) {
        return false;
    }
    return pid > 0;
}

// Signal 0 is not delivered and only tests for the process; EPERM means it exists but belongs to
// someone else.
bool ProcessRunning(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// Syncing the folder makes a rename itself last through a power loss. It is best effort: a folder
// that cannot be opened is ignored.
void SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

// One queued write and every caller waiting on it. _mutex guards the text, the job list and
// started until the write begins.
struct SaveFileWriter::PendingWrite {
    std::filesystem::path path;
    std::string text;
    std::vector<std::shared_ptr<Job>> jobs;
    bool started = false;
};

SaveFileWriter::SaveFileWriter(Engine::Application& app)
    : _queue(app.GetService<Engine::JobService>().CreateQueue("save", Engine::QueueShutdown::FinishAll)) {}

SaveFileWriter::~SaveFileWriter() {
    // Saves still waiting reach the disk before the writer goes.
    _queue->Close();
}

SaveFileWriter& SaveFileWriter::Instance() { return Engine::Application::Current().GetService<SaveFileWriter>(); }

void SaveFileWriter::WriteNow(const std::filesystem::path& path, const std::string& text) {
    // Only keeps temporary names apart, across threads and runs alike.
    static std::atomic<unsigned> counter{0};
    // The temporary lies beside the target because rename cannot cross file systems.
    std::filesystem::path temp = path;
    temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create " + temp.string() + ": " + ErrnoText());
    try {
        WriteAll(fd, text, temp);
        // The flush must come before the rename; otherwise a crash could leave the final name on
        // incomplete data.
        if (::fsync(fd) != 0) throw std::runtime_error("cannot flush " + temp.string() + ": " + ErrnoText());
    } catch (...) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw;
    }
    if (::close(fd) != 0) {
        // The reason is copied first because unlink may change errno.
        std::string reason = ErrnoText();
        ::unlink(temp.c_str());
        throw std::runtime_error("cannot close " + temp.string() + ": " + reason);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        std::string reason = ErrnoText();
        ::unlink(temp.c_str());
        throw std::runtime_error("cannot replace " + path.string() + ": " + reason);
    }
    SyncFolder(path.parent_path());
}

std::shared_ptr<SaveFileWriter::Job> SaveFileWriter::Post(std::function<void(Job&)> work) {
    auto result = std::make_shared<Job>();
    {
        std::lock_guard lock(_mutex);
        // Forgetting the last write keeps order: after write A, then a read, write B must not
        // merge into A, or the read would see B's text.
        _lastWrite.reset();
    }
    // An exception from work becomes ok = false with its message and does not leave the job.
    result->job = _queue->Post([result, work = std::move(work)](Engine::Job&) {
        try {
            work(*result);
            result->ok = true;
        } catch (const std::exception& e) {
            result->ok = false;
            result->error = e.what();
        }
    });
    return result;
}

std::shared_ptr<SaveFileWriter::Job> SaveFileWriter::Write(std::filesystem::path path, std::string text) {
    auto result = std::make_shared<Job>();
    // Held until _lastWrite is set, so the worker cannot start this write before it is recorded,
    // and another caller cannot join it before its job is filled in.
    std::lock_guard lock(_mutex);
    // Writes to the same file waiting back to back: only the latest text matters.
    if (_lastWrite && !_lastWrite->started && _lastWrite->path == path) {
        _lastWrite->text = std::move(text);
        _lastWrite->jobs.push_back(result);
        // A joined caller waits on the first caller's queued job and gets the same result.
        result->job = _lastWrite->jobs.front()->job;
        return result;
    }
    auto pending = std::make_shared<PendingWrite>();
    pending->path = std::move(path);
    pending->text = std::move(text);
    pending->jobs.push_back(result);
    result->job = _queue->Post([this, pending](Engine::Job&) {
        std::filesystem::path target;
        std::string text;
        {
            std::lock_guard lock(_mutex);
            // From here Write can no longer join this entry, which is why jobs can be walked below
            // without the lock.
            pending->started = true;
            if (_lastWrite == pending) _lastWrite.reset();
            target = pending->path;
            text = std::move(pending->text);
        }
        bool ok = true;
        std::string error;
        try {
            WriteNow(target, text);
        } catch (const std::exception& e) {
            ok = false;
            error = e.what();
        }
        for (auto& job : pending->jobs) {
            job->ok = ok;
            job->error = error;
        }
    });
    _lastWrite = pending;
    return result;
}

std::shared_ptr<SaveFileWriter::Job> SaveFileWriter::Read(std::filesystem::path path) {
    return Post([path](Job& result) {
        std::error_code ec;
        // symlink_status does not follow links, so a dangling link counts as present and not as
        // missing.
        if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
            result.missing = true;
            return;
        }
        std::ifstream in(path, std::ios::binary);
        // A path that exists but cannot be read ends the job with neither missing nor text set.
        if (!in || std::filesystem::is_directory(path, ec)) return;
        std::ostringstream text;
        text << in.rdbuf();
        if (in.bad()) return;
        result.text = text.str();
    });
}

std::shared_ptr<SaveFileWriter::Job> SaveFileWriter::MoveAside(std::filesystem::path from, std::filesystem::path to) {
    return Post([from, to](Job& result) {
        // Never over an existing name, so a file kept aside earlier is not replaced.
        for (int n = 0;; ++n) {
            std::filesystem::path candidate = to;
            if (n > 0) candidate += "-" + std::to_string(n);
            // The kernel refuses an existing name in the same step as the move, leaving no gap
            // between check and rename. If "to" is taken, "to-1" is tried, then "to-2".
            if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0) {
                result.movedTo = candidate;
                break;
            }
            // With nothing to move, the job ends normally and movedTo is not set.
            if (errno == ENOENT) return;
            if (errno != EEXIST)
                throw std::runtime_error("cannot move " + from.string() + " to " + candidate.string() + ": " + ErrnoText());
        }
        SyncFolder(from.parent_path());
    });
}

std::shared_ptr<SaveFileWriter::Job> SaveFileWriter::Delete(std::filesystem::path path) {
    return Post([path](Job& result) {
        if (::unlink(path.c_str()) != 0) {
            // An absent file is no failure: the job succeeds with missing set.
            if (errno != ENOENT) throw std::runtime_error(ErrnoText());
            result.missing = true;
        }
    });
}

std::shared_ptr<SaveFileWriter::Job> SaveFileWriter::RemoveStaleTemporaries(std::filesystem::path path) {
    return Post([path](Job&) {
        std::error_code ec;
        // A bare file name has an empty parent, so the current folder is searched.
        const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
        const std::string target = path.filename().string();
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            pid_t pid = 0;
            if (!IsTemporaryOf(entry.path().filename().string(), target, pid)) continue;
            // Temporaries of this process or of another running one may still be in use; only
            // those left by ended processes are removed.
            if (pid == ::getpid() || ProcessRunning(pid)) continue;
            std::error_code removed;
            std::filesystem::remove(entry.path(), removed);
        }
    });
}

void SaveFileWriter::WaitIdle() { _queue->WaitIdle(); }

}  // namespace Quoril::DataSave
