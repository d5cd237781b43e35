#include "Scripts/GamePlay/UI/InGameView/PerkView.h"

#include "Scripts/GamePlay/GameplayTaskHolder.h"

namespace Gameplay::UI::InGameView {

void PerkView::SetVisualElements() { _perksHolder = &Require("PerksHolder"); }

void PerkView::Inject(Engine::IObjectResolver& resolver) {
    _objectResolver = &resolver;
    _taskHolder = &resolver.Resolve<GameplayTaskHolder>();
}

void PerkView::CreatePerks(const std::vector<SO::PerkAction*>& perks) { (void)perks; }

void PerkView::Show() {
    if (_taskHolder) _taskHolder->PerkScreenStatus = Engine::TaskStatus::Pending;
    ShowWithAnimation();
}

void PerkView::Hide() {
    // The build-time hide runs before injection: the holder is read when the hide ends.
    HideWithAnimation([this] {
        if (_taskHolder) _taskHolder->PerkScreenStatus = Engine::TaskStatus::Succeeded;
    });
}

}  // namespace Gameplay::UI::InGameView
