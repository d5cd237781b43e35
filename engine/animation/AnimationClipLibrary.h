#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "animation/AnimationClip.h"
#include "core/Application.h"

namespace Engine {

// The clips of the game by name. Loads authored JSON files (one clip per file, or a file
// holding {"clips": [...]}); a later clip of the same name replaces the earlier one.
class AnimationClipLibrary : public Service {
public:
    explicit AnimationClipLibrary(Application&) {}

    // The authored clips: <source dir>/content/animations.
    static std::string DefaultDirectory();

    std::shared_ptr<AnimationClip> Add(std::shared_ptr<AnimationClip> clip);
    // Returns the clips read; throws std::runtime_error naming the source on bad input.
    std::vector<std::shared_ptr<AnimationClip>> LoadJson(const nlohmann::json& json, const std::string& source,
                                                         const std::string& defaultName = "");
    std::vector<std::shared_ptr<AnimationClip>> LoadFile(const std::string& path);
    // Every *.json in the folder, in name order; a missing folder loads nothing. Returns the count.
    size_t LoadDirectory(const std::string& directory);

    std::shared_ptr<AnimationClip> Find(const std::string& name) const;
    // Throws std::out_of_range naming the clip when it is not there.
    std::shared_ptr<AnimationClip> Get(const std::string& name) const;
    std::vector<std::string> Names() const;
    size_t Count() const { return _clips.size(); }

private:
    std::map<std::string, std::shared_ptr<AnimationClip>> _clips;
};

}  // namespace Engine
