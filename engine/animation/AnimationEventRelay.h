#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "animation/AnimationClip.h"
#include "core/Component.h"

namespace Engine {

// Receives the clip events of the Animator on the same object and calls what was registered
// under the event's name. Characters derive from it or register plain callbacks.
class AnimationEventRelay : public Component {
public:
    using Id = uint64_t;
    Id Register(const std::string& name, std::function<void()> callback);
    Id Register(const std::string& name, std::function<void(const AnimationEvent&)> callback);
    bool Unregister(Id id);
    bool HasHandler(const std::string& name) const;

    // Called by the Animator; runs the callbacks of this name in registration order. Returns
    // whether any ran.
    virtual bool OnAnimationEvent(const AnimationEvent& event);

private:
    struct Entry {
        Id id;
        std::string name;
        std::function<void(const AnimationEvent&)> callback;
    };
    std::vector<Entry> _entries;
    Id _nextId = 0;
};

}  // namespace Engine
