#pragma once

namespace Gameplay::Messages {

// The level is lost: the player's death clip has played.
struct GameFailMessage {};

}  // namespace Gameplay::Messages
