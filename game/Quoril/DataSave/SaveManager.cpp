#include "Quoril/DataSave/SaveManager.h"

#include <filesystem>

#include "core/Application.h"

namespace Quoril::DataSave {

namespace {
// The task goes on in a later frame than the one that asked. Headless runs count frames, not
// time, so there the next frame waits for the file: a run takes the same frames however fast
// the disk is. A window never waits: the frame after the job ends picks it up.
auto Done(const std::shared_ptr<SaveFileWriter::Job>& job) {
    Engine::Application* app = Engine::Application::CurrentOrNull();
    const bool waitForIt = app && app->Headless();
    return [job, waitForIt, first = true]() mutable {
        if (first) {
            first = false;
            return false;
        }
        if (waitForIt) job->Wait();
        return job->done.load(std::memory_order_acquire);
    };
}
}  // namespace

void SaveManager::CreateFolder(const std::string& path) {
    std::filesystem::path folder(path);
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return;
    std::filesystem::create_directories(folder, ec);
    if (ec) throw std::runtime_error("cannot create folder " + path + ": " + ec.message());
    Engine::Log::Info("Created Path" + path);
}

Engine::Task<void> SaveManager::WriteTextAsync(std::string fullPath, std::string text) {
    auto job = SaveFileWriter::Instance().Write(fullPath, std::move(text));
    // Made in its own statement: g++ 12 destroys a capturing lambda made inside co_await twice.
    auto finished = Engine::WaitUntil(Done(job));
    co_await finished;
    if (!job->ok) {
        Engine::Log::Error("Failed to save " + fullPath + ": " + job->error);
        throw SaveFailed(job->error);
    }
}

Engine::Task<SaveManager::ReadResult> SaveManager::ReadTextAsync(std::string fullPath) {
    auto job = SaveFileWriter::Instance().Read(fullPath);
    auto finished = Engine::WaitUntil(Done(job));
    co_await finished;
    ReadResult result{job->missing, std::move(job->text)};
    co_return result;
}

Engine::Task<void> SaveManager::KeepDamagedFile(std::string fullPath, std::string problem) {
    const std::string aside = fullPath + ".bad";
    Engine::Log::Warning("The save file " + fullPath + " is damaged (" + problem +
                         "); nothing was loaded from it and it is kept as " + aside);
    auto job = SaveFileWriter::Instance().MoveAside(fullPath, aside);
    auto finished = Engine::WaitUntil(Done(job));
    co_await finished;
    if (!job->ok) Engine::Log::Error("Failed to keep the damaged save file aside: " + job->error);
}

Engine::Task<void> SaveManager::DeleteDataAsync(std::string path, std::string fileName) {
    const std::string fullPath = path + fileName;
    auto job = SaveFileWriter::Instance().Delete(fullPath);
    auto finished = Engine::WaitUntil(Done(job));
    co_await finished;
    if (!job->ok)
        Engine::Log::Error("Failed to delete file: " + job->error);
    else if (job->missing)
        Engine::Log::Warning("File does not exist: " + fullPath);
    else
        Engine::Log::Info("File deleted: " + fullPath);
}

}  // namespace Quoril::DataSave
