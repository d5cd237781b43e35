#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Scripts/GamePlay/UI/InGameView/IPerkView.h"
#include "Scripts/GamePlay/UI/UIView.h"
#include "di/Resolver.h"
#include "tasks/Task.h"

namespace Engine {
class Scene;
}
namespace Engine::UI {
class VisualTreeAsset;
}
namespace Gameplay {
class GameplayTaskHolder;
}
namespace Quoril::UIParticle {
class UIParticleVisualElement;
}
namespace Gameplay::Controllers {
class InputController;
class PerkController;
}  // namespace Gameplay::Controllers
namespace Gameplay::Models {
class PlayerRuntimeData;
}
namespace Gameplay::UI {
class InGameScreenState;
}

namespace Gameplay::UI::InGameView {

// The card template of the perk screen, authored on the gameplay mediator: a UI file holding
// "PerkNameLabel", "PerkInfoLabel", "Icon", "Container" and "PerkVertical" (the clickable part).
struct PerkViewData {
    std::string PerkAsset;

    template <class V>
    void VisitFields(V& v) {
        v("PerkAsset", PerkAsset);
    }
};

// The perk choice ("PerkScreen"): one card per offered perk pops in, then the game pauses; a tap
// flips the card, the screen closes, and the perk controller runs the pick. While it shows, the
// level's perk screen status is pending and touch input is off.
class PerkView : public UIView, public IPerkView, public Engine::IInjectable {
public:
    // Throws std::invalid_argument when the card template cannot be read.
    PerkView(Engine::UI::VisualElement* root, PerkViewData perkViewData, InGameScreenState& screenState,
             Engine::Scene* ownerScene);

    void Inject(Engine::IObjectResolver& resolver) override;

    // The cards of an earlier offer are removed first. The records are shared content and
    // outlive the level.
    void CreatePerks(const std::vector<SO::PerkAction*>& perks) override;
    // The animated show, with the status pending and input off.
    void Show() override;
    // The animated hide; when it has ended the status is succeeded and input is on again.
    void Hide() override;

    void OnPerkSelected(SO::PerkAction* perkAction, Engine::UI::VisualElement* card);
    Engine::Task<> FlipAnimation(Engine::UI::VisualElement* element, float duration, float rotationSpeed);
    void PlayParticle(Engine::UI::VisualElement* target);

    Engine::UI::VisualElement* PerksHolder() const { return _perksHolder; }
    const std::vector<Engine::UI::VisualElement*>& CreatedPerks() const { return _createdPerks; }

protected:
    void SetVisualElements() override;

private:
    Engine::Task<> PerksAnimation(uint64_t offer);
    void ClearCreatedPerks();
    void SetInput(bool active);

    Engine::UI::VisualElement* _perksHolder = nullptr;
    std::vector<Engine::UI::VisualElement*> _createdPerks;
    PerkViewData _perkViewData;
    std::shared_ptr<const Engine::UI::VisualTreeAsset> _perkAsset;
    Quoril::UIParticle::UIParticleVisualElement* _particleVisualElement = nullptr;
    Engine::IObjectResolver* _objectResolver = nullptr;
    Controllers::PerkController* _perkController = nullptr;
    GameplayTaskHolder* _taskHolder = nullptr;
    Engine::Handle<Controllers::InputController> _inputController;
    Models::PlayerRuntimeData* _playerRuntimeData = nullptr;
    InGameScreenState& _screenState;
    Engine::Scene* _ownerScene = nullptr;
    // Each offer has its number; a pick marks its offer, so the pop-in of a picked offer never
    // pauses the game.
    uint64_t _offer = 0;
    uint64_t _pickedOffer = 0;
};

}  // namespace Gameplay::UI::InGameView
