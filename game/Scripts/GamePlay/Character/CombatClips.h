#pragma once
#include <memory>
#include <string>

#include "animation/AnimationClip.h"

namespace Gameplay::Character {

// The characters' clips come from the engine's clip library by name; the authored clips are read
// on first use (clips a test added in code keep their names).
class CombatClips {
public:
    static void EnsureLoaded();
    // Null for an empty name; a name the library lacks is logged once per lookup.
    static std::shared_ptr<Engine::AnimationClip> Find(const std::string& name, const std::string& user);
};

}  // namespace Gameplay::Character
