#pragma once
#include "animation/AnimationEventRelay.h"

namespace Gameplay::Character {

// Base of the two relays that turn the clip events of a character's model into plain callbacks.
// It sits on the model beside its Animator, which hands it every event the clips fire.
class AnimationEventHandler : public Engine::AnimationEventRelay {};

}  // namespace Gameplay::Character
