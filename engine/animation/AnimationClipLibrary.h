#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "animation/AnimationClip.h"
#include "core/Application.h"
#include "core/Event.h"
#include "serialization/JsonFwd.h"

namespace Engine {

class ContentService;
struct ContentChange;

// The clips of the game by name. Reads authored JSON files (one clip per file, or a file
// holding {"clips": [...]}) through the content service; a later clip of the same name replaces
// the earlier one, except that a clip added in code is never replaced by a content clip. A
// download that replaces a clip file drops the clips read from content, and the next
// EnsureContentLoaded reads them again; clips added in code stay.
class AnimationClipLibrary : public Service {
public:
    explicit AnimationClipLibrary(Application& app);
    ~AnimationClipLibrary() override;

    std::shared_ptr<AnimationClip> Add(std::shared_ptr<AnimationClip> clip);
    // Returns the clips read; throws LoadError naming the source and the field on bad input.
    std::vector<std::shared_ptr<AnimationClip>> LoadJson(const Json& json, const std::string& source,
                                                         const std::string& defaultName = "");
    // Every *.json under the content folder, in name order; a bad file adds nothing. Returns
    // the count of clips taken; throws LoadError.
    size_t LoadContent(const std::string& folder = "animations/");
    // The authored clips, read once (and again after a download replaced one). Returns false,
    // having logged the error, when they cannot be read.
    bool EnsureContentLoaded();

    std::shared_ptr<AnimationClip> Find(const std::string& name) const;
    // Throws std::out_of_range naming the clip when it is not there.
    std::shared_ptr<AnimationClip> Get(const std::string& name) const;
    std::vector<std::string> Names() const;
    size_t Count() const { return _clips.size(); }

private:
    void OnContentChanged(const ContentChange& change);

    ContentService& _content;
    Subscription _changed;
    std::map<std::string, std::shared_ptr<AnimationClip>> _clips;
    std::set<std::string> _fromContent;  // names read from content files
    std::set<std::string> _files;        // the content files they came from
    bool _contentLoaded = false;
};

}  // namespace Engine
