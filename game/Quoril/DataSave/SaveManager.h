#pragma once
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Quoril/DataSave/SaveFileWriter.h"
#include "core/Log.h"
#include "serialization/JsonSerializer.h"
#include "serialization/SerializationError.h"
#include "tasks/Awaitables.h"
#include "tasks/Task.h"

namespace Quoril::DataSave {

// A save that did not reach the disk.
class SaveFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Saves and loads any record with VisitFields as one line of compact JSON. File work runs on
// the save queue (SaveFileWriter), in the order it was asked for; the tasks complete in a
// later frame, once it is done (headless: in the next frame).
//
// A type may declare, beside itself, `void PrepareLoadedJson(Engine::Json& json, const T& held)`:
// it sees a loaded document before anything is applied and may repair or drop values.
class SaveManager {
public:
    // Creates the folder when it is missing and logs "Created Path" + path.
    static void CreateFolder(const std::string& path);

    // The snapshot is the record as it is now; the task fails with SaveFailed (and an error
    // in the log) when the file cannot be written.
    template <class T>
    static Engine::Task<void> SaveDataAsync(T& data, const std::string& path, const std::string& fileName) {
        std::string text = Engine::JsonSerializer::WriteText(data);
        try {
            CreateFolder(path);
        } catch (const std::exception& e) {
            Engine::Log::Error("Failed to save " + path + fileName + ": " + e.what());
            return Engine::Task<void>::FromException(std::make_exception_ptr(SaveFailed(e.what())));
        }
        return WriteTextAsync(path + fileName, std::move(text));
    }

    // Writes the file from data first when there is none, then overwrites data from it in
    // place. A damaged file (unreadable, not JSON, a value of the wrong type) changes nothing:
    // it is logged, kept as fileName + ".bad" (".bad-1", ".bad-2", ... when an earlier one is
    // there) and the record keeps its values. Never fails.
    template <class T>
    static Engine::Task<void> LoadDataAsync(T& data, std::string path, std::string fileName) {
        const std::string fullPath = path + fileName;
        auto read = co_await ReadTextAsync(fullPath);
        if (read.missing) {
            try {
                co_await SaveDataAsync(data, path, fileName);
            } catch (const SaveFailed&) {
                co_return;  // logged by the save; the game goes on with the values it holds
            }
            read = co_await ReadTextAsync(fullPath);
        }
        std::string problem;
        if (!read.text) {
            problem = "the file cannot be read";
        } else {
            try {
                Engine::Json json = Engine::ParseJson(*read.text);
                if constexpr (requires { PrepareLoadedJson(json, static_cast<const T&>(data)); })
                    PrepareLoadedJson(json, static_cast<const T&>(data));
                Engine::JsonSerializer::Read(json, data);
            } catch (const Engine::SerializationError& e) {
                problem = e.what();
            }
        }
        if (!problem.empty()) co_await KeepDamagedFile(fullPath, problem);
    }

    // Deletes the file; logs whether there was one.
    static Engine::Task<void> DeleteDataAsync(std::string path, std::string fileName);

    // Opens the folder in the desktop's file browser without waiting for it. A headless run
    // opens nothing; a platform with no file browser to ask logs a warning.
    static void ShowExplorer(const std::string& path);
    // The program and its arguments ShowExplorer starts for path; empty where the platform has
    // none. The folder goes as one absolute argument, so no text of it reads as an option or
    // an address.
    static std::vector<std::string> ExplorerCommand(const std::string& path);

private:
    struct ReadResult {
        bool missing = false;
        std::optional<std::string> text;
    };
    static Engine::Task<void> WriteTextAsync(std::string fullPath, std::string text);
    static Engine::Task<ReadResult> ReadTextAsync(std::string fullPath);
    static Engine::Task<void> KeepDamagedFile(std::string fullPath, std::string problem);
};

}  // namespace Quoril::DataSave
