#include "Quoril/DataSave/SaveManager.h"

#include <filesystem>

#include "core/Application.h"

namespace Quoril::DataSave {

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
    auto job = writer.Read(fullPath);
    auto finished = job->WhenDone();
    co_await finished;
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
    if (!job->ok) Engine::Log::Error("Failed to keep the damaged save file aside: " + job->error);
}

Engine::Task<void> SaveManager::DeleteDataAsync(std::string path, std::string fileName) {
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

}  // namespace Quoril::DataSave
