#pragma once

namespace Gameplay::Controllers {

// The grabbing tool in use; also the target of the tool-change perk.
enum class ClawType : int { None = 0, Claw = 1, Tentacle = 2 };

}  // namespace Gameplay::Controllers
