/*
 * Finds animation clips by name in the application's clip library, making sure its content is
 * loaded first. An empty name quietly gives null; an unknown one also gives null but logs an error
 * that names the user.
 */
#include "Scripts/GamePlay/Character/CombatClips.h"

#include <exception>

#include "animation/AnimationClipLibrary.h"
#include "core/Application.h"
#include "core/Log.h"

namespace Gameplay::Character {

void CombatClips::EnsureLoaded() {
    Engine::Application::Current().GetService<Engine::AnimationClipLibrary>().EnsureContentLoaded();
}

std::shared_ptr<Engine::AnimationClip> CombatClips::Find(const std::string& name, const std::string& user) {
    if (name.empty()) return nullptr;
    EnsureLoaded();
    auto clip = Engine::Application::Current().GetService<Engine::AnimationClipLibrary>().Find(name);
    if (!clip) Engine::Log::Error(user + ": no animation clip named \"" + name + "\"");
    return clip;
}

}  // namespace Gameplay::Character
