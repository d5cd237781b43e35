#pragma once
#include "core/Component.h"

namespace Quoril::UIParticle {

// The off-screen renderer of particle effects shown inside UI elements. It lives on its own
// object template, created by the root scope and kept across scene loads.
class UIParticleManager : public Engine::Component {};

}  // namespace Quoril::UIParticle
