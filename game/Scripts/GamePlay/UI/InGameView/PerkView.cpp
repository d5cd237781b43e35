/*
 * Builds one card per offered perk from a template, pops the cards in and turns a tap into a pick.
 * CreatePerks replaces the old cards, shows the screen and starts PerksAnimation, which asks for
 * the pause at its end. A tap reaches OnPerkSelected, which lifts that pause, starts FlipAnimation
 * and tells the perk controller; the flip finishes by calling Hide. _offer and _pickedOffer tie a
 * running pop-in to the cards it was started for. SetVisualElements has to run before Inject,
 * which passes the particle found there to the resolver.
 */
#include "Scripts/GamePlay/UI/InGameView/PerkView.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "Quoril/UIParticle/UIParticleVisualElement.h"
#include "Scripts/GamePlay/Controllers/InputController.h"
#include "Scripts/GamePlay/Controllers/PerkController.h"
#include "Scripts/GamePlay/GameplayTaskHolder.h"
#include "Scripts/GamePlay/Models/PlayerRuntimeData.h"
#include "Scripts/GamePlay/SO/PerkAction.h"
#include "Scripts/GamePlay/SO/PerkViewInfo.h"
#include "Scripts/GamePlay/UI/InGameScreenState.h"
#include "core/Application.h"
#include "core/Log.h"
#include "serialization/TraceLog.h"
#include "tasks/Awaitables.h"
#include "ui/Label.h"
#include "ui/TemplateContainer.h"
#include "ui/UIAssets.h"
#include "ui/VisualTreeAsset.h"

namespace Gameplay::UI::InGameView {

using Engine::UI::VisualElement;

PerkView::PerkView(VisualElement* root, PerkViewData perkViewData, InGameScreenState& screenState,
                   Engine::Scene* ownerScene)
    : UIView(root, true), _perkViewData(std::move(perkViewData)), _screenState(screenState), _ownerScene(ownerScene) {
    // An empty path gets its own message; a path that fails to load is rethrown below with the
    // path and the cause. The template is loaded once here and cloned for each card.
    if (_perkViewData.PerkAsset.empty()) throw std::invalid_argument("PerkView: no card template (PerkAsset)");
    try {
        _perkAsset = Engine::UI::UIAssets::Current().LoadDocument(_perkViewData.PerkAsset);
    } catch (const std::exception& e) {
        throw std::invalid_argument("PerkView: the card template \"" + _perkViewData.PerkAsset +
                                    "\" cannot be read: " + e.what());
    }
}

void PerkView::SetVisualElements() {
    _perksHolder = &Require("PerksHolder");
    // The pick's particle: the first particle element under the root, when the document has one.
    _particleVisualElement = _rootElement->Q<Quoril::UIParticle::UIParticleVisualElement>();
    if (_particleVisualElement) _particleVisualElement->Style().SetDisplay(Engine::UI::Display::None);
}

void PerkView::Inject(Engine::IObjectResolver& resolver) {
    _objectResolver = &resolver;
    if (_particleVisualElement) resolver.Inject(*_particleVisualElement);
    _perkController = &resolver.Resolve<Controllers::PerkController>();
    _taskHolder = &resolver.Resolve<GameplayTaskHolder>();
    _inputController = &resolver.Resolve<Controllers::InputController>();
    _playerRuntimeData = &resolver.Resolve<Models::PlayerRuntimeData>();
}

// The hold is keyed by this view, so switching input back on releases this view's own hold in the
// shared screen state.
void PerkView::SetInput(bool active) {
    if (active) _screenState.ReleaseInput(this, _inputController.Get());
    else _screenState.HoldInputOff(this, _inputController.Get());
}

void PerkView::Show() {
    SetInput(false);
    if (_taskHolder) _taskHolder->PerkScreenStatus = Engine::TaskStatus::Pending;
    ShowWithAnimation();
}

void PerkView::Hide() {
    // The build-time hide runs before injection: the services are read when the hide ends.
    HideWithAnimation([this] {
        if (_taskHolder) _taskHolder->PerkScreenStatus = Engine::TaskStatus::Succeeded;
        SetInput(true);
    });
}

// _createdPerks holds the "PerkVertical" elements, and the parent of each is taken as its card.
// The template must therefore keep "PerkVertical" directly under its root, or removal would leave
// part of the card behind.
void PerkView::ClearCreatedPerks() {
    for (VisualElement* vertical : _createdPerks)
        if (VisualElement* card = vertical->Parent()) card->RemoveFromHierarchy();
    _createdPerks.clear();
}

void PerkView::CreatePerks(const std::vector<SO::PerkAction*>& perks) {
    if (_particleVisualElement) _particleVisualElement->Style().SetDisplay(Engine::UI::Display::None);
    ClearCreatedPerks();
    for (SO::PerkAction* perk : perks) {
        if (!perk) continue;
        // Initialize comes before PerkInfo() is read for the label, so the text is taken from a
        // perk that already has the player's data.
        if (_playerRuntimeData) perk->Initialize(*_playerRuntimeData);
        std::shared_ptr<Engine::UI::TemplateContainer> card = _perkAsset->CloneTree();
        // The card root ignores picking, so the click target is "PerkVertical", where the callback
        // is registered.
        card->SetPickingMode(Engine::UI::PickingMode::Ignore);
        card->AddClass("perk--container");
        auto& nameLabel = RequireIn<Engine::UI::Label>(*card, "PerkNameLabel");
        auto& infoLabel = RequireIn<Engine::UI::Label>(*card, "PerkInfoLabel");
        VisualElement& icon = RequireIn<VisualElement>(*card, "Icon");
        VisualElement& container = RequireIn<VisualElement>(*card, "Container");
        VisualElement& vertical = RequireIn<VisualElement>(*card, "PerkVertical");
        // Without a PerkViewInfo the name, icon and background keep what the template authored;
        // the info text is still set.
        if (const SO::PerkViewInfo* look = perk->PerkViewInfo.Get()) {
            nameLabel.Style().SetColor(look->nameColor);
            nameLabel.SetText(look->name);
            icon.Style().SetBackgroundImage(look->perkSprite);
            container.Style().SetBackgroundImage(look->BackgroundSprite);
        }
        infoLabel.SetText(perk->PerkInfo());
        // The weak life token lets the callback notice that the view is gone before it touches
        // this.
        std::weak_ptr<int> life = LifeToken();
        VisualElement* verticalPtr = &vertical;
        vertical.RegisterCallback<Engine::UI::ClickEvent>([this, life, perk, verticalPtr](Engine::UI::ClickEvent&) {
            if (!life.expired()) OnPerkSelected(perk, verticalPtr);
        }).Forget();
        _perksHolder->Add(card);
        // The list stores raw pointers and owns nothing: the cards live through the holder they
        // were added to, so removing a card must go together with dropping its entry.
        _createdPerks.push_back(&vertical);
    }
    if (Engine::TraceLog::Active()) {
        std::vector<Engine::TraceValue> cards;
        for (VisualElement* vertical : _createdPerks) {
            auto* name = vertical->Parent()->Q<Engine::UI::Label>("PerkNameLabel");
            auto* info = vertical->Parent()->Q<Engine::UI::Label>("PerkInfoLabel");
            cards.push_back(Engine::TraceFields{{"name", name->Text()}, {"text", info->Text()}});
        }
        ENGINE_TRACE("perk_cards", {{"element", "PerksHolder"}, {"cards", cards}});
    }
    Show();
    // Numbers start at 1, so the initial _pickedOffer of 0 matches no offer. If offer 1 is tapped
    // during its pop-in, _pickedOffer becomes 1 and the final test in PerksAnimation skips the
    // pause.
    const uint64_t offer = ++_offer;
    Engine::Application::OwnerScope owner(Engine::Application::Current(), _ownerScene);
    PerksAnimation(offer).Forget();
}

Engine::Task<> PerkView::PerksAnimation(uint64_t offer) {
    for (VisualElement* card : _createdPerks) card->Style().SetScale(0.3f);
    co_await Engine::NextFrame();
    // The loop suspends between cards, and a new offer may rebuild _createdPerks meanwhile, so it
    // walks a copy. The copied pointers can then dangle, which is why the offer number is compared
    // before each card is used.
    const std::vector<VisualElement*> cards = _createdPerks;
    for (VisualElement* card : cards) {
        if (offer != _offer) co_return;
        // The completion callback can outlive the card, so it holds a weak reference and skips the
        // settling step from 1.2 to 1 when the card has gone.
        std::weak_ptr<VisualElement> weak = card->weak_from_this();
        card->AnimateScale(1.2f, 300.f).OnCompleted([weak] {
            if (auto c = weak.lock()) c->AnimateScale(1.f, 100.f);
        });
        // The cards start 0.05 s apart: three cards start at about 0, 0.05 and 0.10 s, and the
        // pause is requested at about 0.15 s, without waiting for the last card to finish growing.
        co_await Engine::Delay(0.05);
    }
    // A pick that came during the pop-in keeps the game running.
    if (offer == _offer && _pickedOffer != offer) _screenState.HoldPause(this);
}

void PerkView::OnPerkSelected(SO::PerkAction* perkAction, VisualElement* card) {
    _pickedOffer = _offer;
    // The pause has to go before the flip starts, because the flip advances on game time and would
    // stand still under it.
    _screenState.ReleasePause(this);
    for (VisualElement* vertical : _createdPerks) {
        // Every card stops taking taps, not just the chosen one, so an offer cannot be picked
        // twice while the flip and the hide run.
        vertical->SetPickingMode(Engine::UI::PickingMode::Ignore);
        vertical->RemoveClass("perk");
        vertical->AddClass("perkNotHover");
    }
    ENGINE_TRACE("perk_card_tapped", {{"element", card->Name()}, {"perk", perkAction ? perkAction->Id() : ""}});
    {
        Engine::Application::OwnerScope owner(Engine::Application::Current(), _ownerScene);
        FlipAnimation(card, 0.3f, 0.f).Forget();
    }
    PlayParticle(card);
    // The controller is told without waiting for the flip. The perk screen status turns to
    // succeeded later, when the hide has ended.
    if (_perkController) _perkController->OnPerkSelected(perkAction);
}

Engine::Task<> PerkView::FlipAnimation(VisualElement* element, float duration, float rotationSpeed) {
    (void)rotationSpeed;
    // A new offer may remove the card while this task is suspended; the shared pointer keeps the
    // element alive until the task ends.
    std::shared_ptr<VisualElement> keep = element->shared_from_this();
    const Engine::Vector2 s0 = element->Style().GetScale().value_or(Engine::Vector2{1.f, 1.f});
    element->AnimateScale(1.3f, 200.f).Ease(Engine::Ease::OutBounce);
    // The wait is slightly longer than the 200 ms growth, so the tween is over before the loop
    // starts writing the scale itself.
    co_await Engine::Delay(0.21);
    float t = 0.f;
    while (t < duration) {
        t += Engine::Time::DeltaTime();
        // One full cosine turn on the width looks like a spin about the vertical axis. With a
        // duration of 0.3 the width scale is 1.3 at the start, 0 at 0.075 s, -1.3 at 0.15 s and
        // 1.3 again at 0.3 s, while the height stays at 1.3.
        element->Style().SetScale(
            Engine::Vector2{std::cos(t / duration * 2.f * std::numbers::pi_v<float>) * 1.3f, 1.3f});
        co_await Engine::NextFrame();
    }
    element->AnimateScale(1.f, 200.f).Ease(Engine::Ease::OutBounce);
    element->Style().SetScale(s0);
    co_await Engine::Delay(0.2);
    Hide();
}

void PerkView::PlayParticle(VisualElement* target) {
    if (!_particleVisualElement || !target) return;
    VisualElement* particle = _particleVisualElement;
    particle->Style().SetDisplay(Engine::UI::Display::Flex);
    particle->BringToFront();
    VisualElement* parent = particle->Parent();
    const Engine::RectF targetBound = target->WorldBound();
    // Left and top are relative to the particle's parent, so the target's world corner is
    // converted into that parent's space first.
    const Engine::Vector2 p = parent ? parent->WorldToLocal({targetBound.x, targetBound.y})
                                     : Engine::Vector2{targetBound.x, targetBound.y};
    Engine::RectF particleBound = particle->WorldBound();
    // A particle that was off the display has no layout yet: its authored size stands in.
    if (!(particleBound.w > 0.f)) {
        // Sizes in other units than pixels are not converted; the measured value then stays. The
        // negated test above also sends a NaN width down this path.
        const auto& style = particle->ResolvedStyle();
        if (style.width().unit == Engine::UI::LengthUnit::Px) particleBound.w = style.width().value;
        if (style.height().unit == Engine::UI::LengthUnit::Px) particleBound.h = style.height().value;
    }
    particle->Style().SetPosition(Engine::UI::Position::Absolute);
    particle->Style().SetLeft(Engine::UI::Length::Px(p.x + (particleBound.w - targetBound.w) * 0.5f));
    particle->Style().SetTop(Engine::UI::Length::Px(p.y + (particleBound.h - targetBound.h) * 0.5f));
}

}  // namespace Gameplay::UI::InGameView
