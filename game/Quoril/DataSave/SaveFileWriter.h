#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace Quoril::DataSave {

// The one thread that touches save files. Jobs run in the order they were asked for, so
// overlapping saves never interleave and a load queued after a save reads what it wrote. A
// run of writes to the same file waiting together is written once, with the latest text: the
// file always ends with the snapshot of the last save requested. Pending jobs finish before
// the program ends, so a save requested just before quitting still reaches the disk.
class SaveFileWriter {
public:
    // Filled on the writer thread; read on the main thread once done is set.
    struct Job {
        // Blocks until the job has run.
        void Wait();
        void MarkDone();

        std::atomic<bool> done{false};
        bool ok = false;
        std::string error;
        std::optional<std::string> text;  // a read's result (none: the file could not be read)
        bool missing = false;             // a read found no file

    private:
        std::mutex _mutex;
        std::condition_variable _done;
    };

    static SaveFileWriter& Instance();
    ~SaveFileWriter();

    // Replaces the file with text: a unique temporary file in the same folder, flushed to
    // disk, renamed over the target, then the folder flushed.
    std::shared_ptr<Job> Write(std::filesystem::path path, std::string text);
    std::shared_ptr<Job> Read(std::filesystem::path path);
    // Renames a file out of the way (over any earlier one at to).
    std::shared_ptr<Job> MoveAside(std::filesystem::path from, std::filesystem::path to);
    std::shared_ptr<Job> Delete(std::filesystem::path path);
    // Blocks until every job asked for so far has finished (tests, benchmarks, shutdown).
    void WaitIdle();

    // The same write, on the calling thread; throws std::runtime_error.
    static void WriteNow(const std::filesystem::path& path, const std::string& text);

private:
    SaveFileWriter() = default;
    enum class Kind { Write, Read, MoveAside, Delete };
    struct Request {
        Kind kind;
        std::filesystem::path path;
        std::filesystem::path to;
        std::string text;
        std::shared_ptr<Job> job;
    };
    std::shared_ptr<Job> Enqueue(Request request);
    void Loop();
    static void Run(Request& request, Job& result);

    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<Request> _queue;
    bool _busy = false;
    bool _stop = false;
    std::thread _thread;
};

}  // namespace Quoril::DataSave
