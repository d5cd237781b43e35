#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/Application.h"
#include "jobs/JobService.h"
#include "tasks/Task.h"

namespace Quoril::DataSave {

// The save queue: the one place that touches save files, on the engine's job service. Jobs
// run in the order they were asked for, so overlapping saves never interleave and a load
// queued after a save reads what it wrote. A run of writes to the same file waiting together
// is written once, with the latest text: the file always ends with the snapshot of the last
// save requested. The queue finishes everything asked for when it closes, so a save requested
// just before quitting still reaches the disk.
class SaveFileWriter : public Engine::Service {
public:
    // Filled off the frame thread; read on the frame thread once job is done.
    struct Job {
        bool ok = false;
        std::string error;
        std::optional<std::string> text;  // a read's result (none: the file could not be read)
        bool missing = false;             // a read found no file
        std::filesystem::path movedTo;    // where MoveAside put the file
        std::shared_ptr<Engine::Job> job;
        // Completes on the frame thread once the file work has run.
        Engine::Task<void> WhenDone() const { return job->WhenDone(); }
    };

    explicit SaveFileWriter(Engine::Application& app);
    ~SaveFileWriter() override;
    // The running application's save queue.
    static SaveFileWriter& Instance();

    // Replaces the file with text: a unique temporary file in the same folder, flushed to
    // disk, renamed over the target, then the folder flushed.
    std::shared_ptr<Job> Write(std::filesystem::path path, std::string text);
    std::shared_ptr<Job> Read(std::filesystem::path path);
    // Renames a file out of the way, to `to` or, when that is taken, to the first free
    // `to`-1, `to`-2, ...: an earlier file kept aside is never replaced.
    std::shared_ptr<Job> MoveAside(std::filesystem::path from, std::filesystem::path to);
    std::shared_ptr<Job> Delete(std::filesystem::path path);
    // Removes the temporary files that writes of path left behind in runs that were killed
    // mid-write (those of a process still running are left alone).
    std::shared_ptr<Job> RemoveStaleTemporaries(std::filesystem::path path);
    // Blocks until every job asked for so far has run (tests, benchmarks).
    void WaitIdle();

    // The same write, on the calling thread; throws std::runtime_error.
    static void WriteNow(const std::filesystem::path& path, const std::string& text);

private:
    struct PendingWrite;
    std::shared_ptr<Job> Post(std::function<void(Job&)> work);

    std::mutex _mutex;
    std::shared_ptr<PendingWrite> _lastWrite;  // the newest write not started, while nothing was asked after it
    std::shared_ptr<Engine::JobQueue> _queue;
};

}  // namespace Quoril::DataSave
