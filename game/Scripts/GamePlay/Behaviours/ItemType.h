#pragma once

namespace Gameplay::Behaviours {

// Item kinds; with the level the key of the template catalogue. Values are saved in content.
enum class ItemType : int {
    none = 0,
    Attack = 1,
    Defense = 2,
    Emty = 3,
    Lightning = 4,
    Dynamite = 5,
    Knife = 6,
    Stick = 7,
    Health = 8,
    Mizzard = 9,
    Adder = 10,
    Multiplier = 11,
    Duck = 12,
    Frog = 13,
    Pig = 14,
    Octopus = 15,
    Snake = 16,
    SwordFish = 17,
    Elephant = 18,
    Lobster = 19,
};

inline constexpr int ItemTypeCount = 20;

}  // namespace Gameplay::Behaviours
