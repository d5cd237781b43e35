#pragma once
#include <vector>

#include "Scripts/GamePlay/UI/InGameView/IPerkView.h"
#include "Scripts/GamePlay/UI/UIView.h"
#include "di/Resolver.h"

namespace Gameplay {
class GameplayTaskHolder;
}

namespace Gameplay::UI::InGameView {

// The perk choice ("PerkScreen"). While it shows, the level's perk screen status is pending; it
// turns succeeded when the screen's hide has ended.
class PerkView : public UIView, public IPerkView, public Engine::IInjectable {
public:
    explicit PerkView(Engine::UI::VisualElement* root) : UIView(root, true) {}

    void Inject(Engine::IObjectResolver& resolver) override;

    // One card per perk, in list order. The records are shared content and outlive the level.
    void CreatePerks(const std::vector<SO::PerkAction*>& perks) override;

    // The animated show, with the status pending.
    void Show() override;
    // The animated hide; the status becomes succeeded when it has ended.
    void Hide() override;

    Engine::UI::VisualElement* PerksHolder() const { return _perksHolder; }

protected:
    void SetVisualElements() override;

private:
    Engine::UI::VisualElement* _perksHolder = nullptr;
    Engine::IObjectResolver* _objectResolver = nullptr;
    GameplayTaskHolder* _taskHolder = nullptr;
};

}  // namespace Gameplay::UI::InGameView
