/*
 * Bridges coroutine tasks to the save queue: the asynchronous methods queue a file job, wait on
 * its WhenDone and only then read the job's fields, which are filled off the frame thread. A
 * failed write is thrown as SaveFailed, while failures of the other jobs are logged or passed back
 * in the result. Creating folders and starting the file browser bypass the queue and run on the
 * calling thread.
 */
#include "Quoril/DataSave/SaveManager.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#include "core/Application.h"

#if defined(__unix__) || defined(__APPLE__)
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;
#endif

namespace Quoril::DataSave {

void SaveManager::CreateFolder(const std::string& path) {
    std::filesystem::path folder(path);
    std::error_code ec;
    // A failed check also returns false and falls through to create_directories, which sets ec
    // anew and so decides the outcome alone.
    if (std::filesystem::is_directory(folder, ec)) return;
    std::filesystem::create_directories(folder, ec);
    if (ec) throw std::runtime_error("cannot create folder " + path + ": " + ec.message());
    Engine::Log::Info("Created Path" + path);
}

// Both strings are taken by value because the coroutine outlives the caller's arguments once it
// suspends; fullPath is needed again for the log after the wait.
Engine::Task<void> SaveManager::WriteTextAsync(std::string fullPath, std::string text) {
    auto job = SaveFileWriter::Instance().Write(fullPath, std::move(text));
    auto finished = job->WhenDone();
    co_await finished;
    if (!job->ok) {
        Engine::Log::Error("Failed to save " + fullPath + ": " + job->error);
        throw SaveFailed(job->error);
    }
}

Engine::Task<SaveManager::ReadResult> SaveManager::ReadTextAsync(std::string fullPath) {
    auto& writer = SaveFileWriter::Instance();
    // A run killed mid-write leaves its temporary behind; the next load clears them away.
    writer.RemoveStaleTemporaries(fullPath);
    // The cleanup's job is neither awaited nor checked: jobs run in request order, so it has run
    // before this read, and its failure does not stop the load.
    auto job = writer.Read(fullPath);
    auto finished = job->WhenDone();
    co_await finished;
    // No text with missing false means the file is there but could not be read, which
    // LoadDataAsync treats as damage instead of writing a new file.
    ReadResult result{job->missing, std::move(job->text)};
    co_return result;
}

Engine::Task<void> SaveManager::KeepDamagedFile(std::string fullPath, std::string problem) {
    auto job = SaveFileWriter::Instance().MoveAside(fullPath, fullPath + ".bad");
    auto finished = job->WhenDone();
    co_await finished;
    const std::string kept = job->movedTo.empty() ? std::string("where it was") : "as " + job->movedTo.string();
    Engine::Log::Warning("The save file " + fullPath + " is damaged (" + problem + "); nothing was loaded from it and it is kept " +
                         kept);
    // Logged and not thrown, so a load that ends here still completes normally.
    if (!job->ok) Engine::Log::Error("Failed to keep the damaged save file aside: " + job->error);
}

Engine::Task<void> SaveManager::DeleteDataAsync(std::string path, std::string fileName) {
    // Joined without a separator, so path must end in one: "saves/" and "a.json" give
    // "saves/a.json", but "saves" gives "savesa.json".
    const std::string fullPath = path + fileName;
    auto job = SaveFileWriter::Instance().Delete(fullPath);
    auto finished = job->WhenDone();
    co_await finished;
    if (!job->ok)
        Engine::Log::Error("Failed to delete file: " + job->error);
    else if (job->missing)
        Engine::Log::Warning("File does not exist: " + fullPath);
    else
        Engine::Log::Info("File deleted: " + fullPath);
}

std::vector<std::string> SaveManager::ExplorerCommand(const std::string& path) {
#if defined(__linux__) || defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__NetBSD__) || defined(__APPLE__)
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::absolute(path, ec);
    if (ec) folder = std::filesystem::path(path);
#if defined(__APPLE__)
    return {"open", folder.string()};
#else
    return {"xdg-open", folder.string()};
#endif
#else
    (void)path;
    return {};
#endif
}

void SaveManager::ShowExplorer(const std::string& path) {
    std::vector<std::string> command = ExplorerCommand(path);
    if (command.empty()) {
        Engine::Log::Warning("Platform not supported for opening file explorer.");
        return;
    }
    Engine::Application* app = Engine::Application::CurrentOrNull();
    if (!app || app->Headless()) {
        Engine::Log::Info("The folder " + path + " is not opened in a run without a window");
        return;
    }
#if defined(__unix__) || defined(__APPLE__)
    std::vector<char*> argv;
    // These pointers lead into command's own strings, so command must stay unchanged until the
    // spawn call returns.
    for (std::string& arg : command) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Returns the error number itself, so the message is built from that and not from errno.
    const int error = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        Engine::Log::Error("Failed to open " + path + " with " + command[0] + ": " + std::strerror(error));
        return;
    }
    // Reaped off the frame thread so the browser never leaves a zombie and never holds a frame.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait before the child exits, so EINTR tries again.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
#endif
}

}  // namespace Quoril::DataSave
