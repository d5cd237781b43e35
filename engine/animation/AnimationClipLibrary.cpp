/*
 * Holds animation clips by name and keeps apart those added in code and those read from content
 * files. Parsing goes through ReadClips; LoadJson then stores the result as code clips, while
 * LoadContent stores it under names noted in _fromContent. That set decides which clips a later
 * content load may replace and which ones OnContentChanged drops. Dropping them also clears the
 * loaded flag, so the next EnsureContentLoaded reads the files again.
 */
#include "animation/AnimationClipLibrary.h"

#include <filesystem>
#include <stdexcept>

#include "content/ContentService.h"
#include "core/Log.h"
#include "serialization/Json.h"
#include "serialization/SerializationError.h"

namespace Engine {

// Made before this service, the content service outlives it.
AnimationClipLibrary::AnimationClipLibrary(Application& app) : _content(app.GetService<ContentService>()) {
    // The handler captures this, so the subscription is kept as a member to tie it to the
    // library's lifetime.
    _changed = _content.contentChanged.Add([this](const ContentChange& c) { OnContentChanged(c); });
}

AnimationClipLibrary::~AnimationClipLibrary() = default;

std::shared_ptr<AnimationClip> AnimationClipLibrary::Add(std::shared_ptr<AnimationClip> clip) {
    if (!clip) return clip;
    _clips[clip->Name()] = clip;
    // Forgetting the name here is what makes the clip count as added in code, so content loads
    // skip it and content changes leave it alone.
    _fromContent.erase(clip->Name());
    return clip;
}

namespace {
std::vector<std::shared_ptr<AnimationClip>> ReadClips(const Json& json, const std::string& source,
                                                      const std::string& defaultName) {
    std::vector<std::shared_ptr<AnimationClip>> clips;
    if (json.is_object() && json.contains("clips")) {
        const auto& list = json["clips"];
        if (!list.is_array()) throw LoadError(source, "", "clips", "expected an array");
        // Clips in a list get no default name, so each must carry its own.
        for (size_t i = 0; i < list.size(); ++i)
            clips.push_back(AnimationClip::FromJson(list[i], source, "", "clips[" + std::to_string(i) + "]"));
    } else {
        clips.push_back(AnimationClip::FromJson(json, source, defaultName));
    }
    return clips;
}
}  // namespace

std::vector<std::shared_ptr<AnimationClip>> AnimationClipLibrary::LoadJson(const Json& json, const std::string& source,
                                                                           const std::string& defaultName) {
    // The whole document is read before the first Add, so bad input leaves the library as it was.
    auto loaded = ReadClips(json, source, defaultName);
    for (auto& c : loaded) Add(c);
    return loaded;
}

size_t AnimationClipLibrary::LoadContent(const std::string& folder) {
    // Every file is read before any clip is added, so a bad file adds nothing.
    std::vector<std::shared_ptr<AnimationClip>> clips;
    std::vector<std::string> files = _content.ListFiles(folder, ".json");
    for (const std::string& file : files) {
        // The file name without its extension is the fallback name: "animations/walk.json" gives
        // "walk".
        auto read = ReadClips(ParseJsonFile(_content.ReadFile(file), file), file,
                              std::filesystem::path(file).stem().string());
        clips.insert(clips.end(), read.begin(), read.end());
    }
    size_t count = 0;
    for (auto& clip : clips) {
        // Only names held by code clips are skipped. If two content files use one name, the later
        // file wins and both add to the count.
        if (_clips.count(clip->Name()) && !_fromContent.count(clip->Name())) continue;
        _clips[clip->Name()] = clip;
        _fromContent.insert(clip->Name());
        ++count;
    }
    _files.insert(files.begin(), files.end());
    return count;
}

bool AnimationClipLibrary::EnsureContentLoaded() {
    if (_contentLoaded) return true;
    // Set before reading, so a failed load is logged once and not repeated on each call; later
    // calls return true until a content change clears the flag.
    _contentLoaded = true;
    try {
        LoadContent();
        return true;
    } catch (const std::exception& e) {
        Log::Error(std::string("animation clips could not be read: ") + e.what());
        return false;
    }
}

void AnimationClipLibrary::OnContentChanged(const ContentChange& change) {
    bool replaced = change.everything || change.TouchesFolder("animations/");
    // Covers files that LoadContent took from a folder other than the default.
    for (const std::string& file : _files) replaced = replaced || change.Touches(file);
    if (!replaced) return;
    for (const std::string& name : _fromContent) _clips.erase(name);
    _fromContent.clear();
    _files.clear();
    _contentLoaded = false;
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
