#include "Quoril/DataSave/SaveFileWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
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
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("cannot write " + temp.string() + ": " + ErrnoText());
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
}

void SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

void SaveFileWriter::Job::Wait() {
    std::unique_lock lock(_mutex);
    _done.wait(lock, [this] { return done.load(std::memory_order_acquire); });
}

void SaveFileWriter::Job::MarkDone() {
    {
        std::lock_guard lock(_mutex);
        done.store(true, std::memory_order_release);
    }
    _done.notify_all();
}

SaveFileWriter& SaveFileWriter::Instance() {
    static SaveFileWriter writer;
    return writer;
}

SaveFileWriter::~SaveFileWriter() {
    {
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _wake.notify_all();
    if (_thread.joinable()) _thread.join();
}

void SaveFileWriter::WriteNow(const std::filesystem::path& path, const std::string& text) {
    static std::atomic<unsigned> counter{0};
    std::filesystem::path temp = path;
    temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create " + temp.string() + ": " + ErrnoText());
    try {
        WriteAll(fd, text, temp);
        if (::fsync(fd) != 0) throw std::runtime_error("cannot flush " + temp.string() + ": " + ErrnoText());
    } catch (...) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw;
    }
    if (::close(fd) != 0) {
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

std::shared_ptr<SaveFileWriter::Job> SaveFileWriter::Write(std::filesystem::path path, std::string text) {
    return Enqueue({Kind::Write, std::move(path), {}, std::move(text), nullptr});
}

std::shared_ptr<SaveFileWriter::Job> SaveFileWriter::Read(std::filesystem::path path) {
    return Enqueue({Kind::Read, std::move(path), {}, {}, nullptr});
}

std::shared_ptr<SaveFileWriter::Job> SaveFileWriter::MoveAside(std::filesystem::path from, std::filesystem::path to) {
    return Enqueue({Kind::MoveAside, std::move(from), std::move(to), {}, nullptr});
}

std::shared_ptr<SaveFileWriter::Job> SaveFileWriter::Delete(std::filesystem::path path) {
    return Enqueue({Kind::Delete, std::move(path), {}, {}, nullptr});
}

std::shared_ptr<SaveFileWriter::Job> SaveFileWriter::Enqueue(Request request) {
    request.job = std::make_shared<Job>();
    auto job = request.job;
    {
        std::lock_guard lock(_mutex);
        if (!_thread.joinable()) _thread = std::thread([this] { Loop(); });
        _queue.push_back(std::move(request));
    }
    _wake.notify_one();
    return job;
}

void SaveFileWriter::WaitIdle() {
    std::unique_lock lock(_mutex);
    _idle.wait(lock, [this] { return _queue.empty() && !_busy; });
}

void SaveFileWriter::Run(Request& request, Job& result) {
    try {
        switch (request.kind) {
            case Kind::Write: WriteNow(request.path, request.text); break;
            case Kind::Read: {
                std::error_code ec;
                if (!std::filesystem::exists(std::filesystem::symlink_status(request.path, ec))) {
                    result.missing = true;
                    break;
                }
                std::ifstream in(request.path, std::ios::binary);
                if (!in || std::filesystem::is_directory(request.path, ec)) {
                    result.text.reset();
                    break;
                }
                std::ostringstream text;
                text << in.rdbuf();
                if (in.bad()) {
                    result.text.reset();
                    break;
                }
                result.text = text.str();
                break;
            }
            case Kind::MoveAside:
                if (::rename(request.path.c_str(), request.to.c_str()) != 0 && errno != ENOENT)
                    throw std::runtime_error("cannot move " + request.path.string() + " to " + request.to.string() +
                                             ": " + ErrnoText());
                SyncFolder(request.path.parent_path());
                break;
            case Kind::Delete:
                if (::unlink(request.path.c_str()) != 0) {
                    if (errno != ENOENT) throw std::runtime_error(ErrnoText());
                    result.missing = true;
                }
                break;
        }
        result.ok = true;
    } catch (const std::exception& e) {
        result.ok = false;
        result.error = e.what();
    }
}

void SaveFileWriter::Loop() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _stop || !_queue.empty(); });
        if (_queue.empty()) {
            if (_stop) return;
            continue;
        }
        std::vector<Request> batch;
        batch.push_back(std::move(_queue.front()));
        _queue.pop_front();
        // Writes to the same file waiting back to back: only the latest text matters.
        while (batch.front().kind == Kind::Write && !_queue.empty() && _queue.front().kind == Kind::Write &&
               _queue.front().path == batch.front().path)
        {
            batch.push_back(std::move(_queue.front()));
            _queue.pop_front();
        }
        _busy = true;
        lock.unlock();
        Request& last = batch.back();
        Job result;
        Run(last, result);
        for (Request& r : batch) {
            r.job->ok = result.ok;
            r.job->error = result.error;
            r.job->text = result.text;
            r.job->missing = result.missing;
            r.job->MarkDone();
        }
        lock.lock();
        _busy = false;
        if (_queue.empty()) _idle.notify_all();
    }
}

}  // namespace Quoril::DataSave
