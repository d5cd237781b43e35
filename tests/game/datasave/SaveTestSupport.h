#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "Quoril/DataSave/GameDataSaveController.h"
#include "Quoril/DataSave/SaveFileWriter.h"
#include "content/DataFolder.h"
#include "core/Application.h"
#include "tasks/Task.h"

// A fresh persistent data folder per test, removed afterwards; an application saves there once
// it uses it.
class TempDataFolder {
public:
    explicit TempDataFolder(Engine::Application& app) : TempDataFolder() { UseIn(app); }
    TempDataFolder() {
        static int counter = 0;
        path = std::filesystem::temp_directory_path() /
               ("clawdrop-frame-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    void UseIn(Engine::Application& app) const { app.GetService<Engine::DataFolder>().Set(path); }
    ~TempDataFolder() {
        if (Engine::Application::CurrentOrNull()) Quoril::DataSave::SaveFileWriter::Instance().WaitIdle();
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path SaveFile() const { return path / "GameDatas" / "GameData.json"; }
    std::filesystem::path path;
};

inline std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

inline void WriteAll(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Steps frames until the task is done; the save thread is let finish before each frame so the
// frame count does not depend on the machine.
template <class T>
void RunUntilDone(Engine::Application& app, const T& task, int maxFrames = 100) {
    for (int i = 0; i < maxFrames && !task.IsDone(); ++i) {
        Quoril::DataSave::SaveFileWriter::Instance().WaitIdle();
        app.Step();
    }
}
