#include "animation/AnimationClipLibrary.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace Engine {

std::string AnimationClipLibrary::DefaultDirectory() {
#ifdef CLAWDROP_SOURCE_DIR
    return std::string(CLAWDROP_SOURCE_DIR) + "/content/animations";
#else
    return "content/animations";
#endif
}

std::shared_ptr<AnimationClip> AnimationClipLibrary::Add(std::shared_ptr<AnimationClip> clip) {
    if (!clip) return clip;
    _clips[clip->Name()] = clip;
    return clip;
}

std::vector<std::shared_ptr<AnimationClip>> AnimationClipLibrary::LoadJson(const nlohmann::json& json,
                                                                           const std::string& source,
                                                                           const std::string& defaultName) {
    std::vector<std::shared_ptr<AnimationClip>> loaded;
    if (json.is_object() && json.contains("clips")) {
        const auto& list = json["clips"];
        if (!list.is_array()) throw std::runtime_error(source + ": clips: expected an array");
        for (size_t i = 0; i < list.size(); ++i)
            loaded.push_back(AnimationClip::FromJson(list[i], source + ": clips[" + std::to_string(i) + "]"));
    } else {
        loaded.push_back(AnimationClip::FromJson(json, source, defaultName));
    }
    for (auto& c : loaded) Add(c);
    return loaded;
}

std::vector<std::shared_ptr<AnimationClip>> AnimationClipLibrary::LoadFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + ": cannot open the clip file");
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
    return LoadJson(json, path, std::filesystem::path(path).stem().string());
}

size_t AnimationClipLibrary::LoadDirectory(const std::string& directory) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(directory, ec)) return 0;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(directory, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    size_t count = 0;
    for (const auto& f : files) count += LoadFile(f.string()).size();
    return count;
}

std::shared_ptr<AnimationClip> AnimationClipLibrary::Find(const std::string& name) const {
    auto it = _clips.find(name);
    return it == _clips.end() ? nullptr : it->second;
}

std::shared_ptr<AnimationClip> AnimationClipLibrary::Get(const std::string& name) const {
    auto clip = Find(name);
    if (!clip) throw std::out_of_range("no animation clip named \"" + name + "\"");
    return clip;
}

std::vector<std::string> AnimationClipLibrary::Names() const {
    std::vector<std::string> names;
    for (const auto& [name, clip] : _clips) names.push_back(name);
    return names;
}

}  // namespace Engine
