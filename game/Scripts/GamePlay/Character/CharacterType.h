#pragma once

namespace Gameplay::Character {

// The side a hit source may hurt; also each character's own side.
enum class CharacterType : int {
    Player = 0,
    Enemy = 1,
};

}  // namespace Gameplay::Character
