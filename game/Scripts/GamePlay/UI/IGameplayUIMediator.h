#pragma once

namespace Gameplay::UI::InGameView {
class IPerkView;
}

namespace Gameplay::UI {

// The in-game UI root, as level code reaches the screens through it. The level's scope
// registers it; a level without it offers no perks.
class IGameplayUIMediator {
public:
    virtual ~IGameplayUIMediator() = default;
    // Null until the views are built, and in a UI without a perk screen.
    virtual InGameView::IPerkView* PerkView() = 0;
};

}  // namespace Gameplay::UI
