#pragma once

namespace Gameplay::Messages {

// The level is won: every wave spawned and no enemy left.
struct GameWinMessage {};

}  // namespace Gameplay::Messages
