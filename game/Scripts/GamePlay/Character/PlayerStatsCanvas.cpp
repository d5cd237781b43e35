#include "Scripts/GamePlay/Character/PlayerStatsCanvas.h"

#include <algorithm>

#include "Scripts/Utils/Extensions.h"
#include "content/ComponentRegistry.h"

namespace Gameplay::Character {

ENGINE_REGISTER_COMPONENT(PlayerStatsCanvas, "PlayerStatsCanvas");

namespace {
void Write(const Engine::Handle<Engine::TextRenderer>& text, int value) {
    if (Engine::TextRenderer* t = text.Get()) t->SetText(Utils::Extensions::FormatNumber(value));
}
}  // namespace

// The stat may go below 0 on the killing hit; the text never shows it.
void PlayerStatsCanvas::UpdateCurrentHealtTxt(int value) { Write(currentHealthTxt, std::max(0, value)); }
void PlayerStatsCanvas::UpdateMaxHealt(int value) { Write(maxHealthTxt, value); }
void PlayerStatsCanvas::UpdateAttack(int value) { Write(attackTxt, value); }
void PlayerStatsCanvas::UpdateDefence(int value) { Write(defenceTxt, value); }

}  // namespace Gameplay::Character
