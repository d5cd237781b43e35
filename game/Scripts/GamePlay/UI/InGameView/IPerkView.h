#pragma once
#include <vector>

namespace Gameplay::SO {
class PerkAction;
}

namespace Gameplay::UI::InGameView {

// The perk choice screen, as the loot controller reaches it.
class IPerkView {
public:
    virtual ~IPerkView() = default;
    // Opens the screen with one card per perk, in list order: sets PerkScreenStatus pending
    // (succeeded again once the screen has closed after a pick), pauses the game once the cards
    // have popped in, and hands the picked perk to PerkController::OnPerkSelected. The loot
    // controller never calls it with an empty list. The records are shared content and outlive
    // the level.
    virtual void CreatePerks(const std::vector<SO::PerkAction*>& perks) = 0;
};

}  // namespace Gameplay::UI::InGameView
