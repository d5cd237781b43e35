/*
 * Adds number texts for the player's stats to the health bar component; each stat has its own
 * whole-number update, so one can change without touching the others.
 */
#pragma once
#include "Scripts/GamePlay/Character/HealthBarController.h"
#include "render/TextRenderer.h"

namespace Gameplay::Character {

// The player's health bar with its four stat texts beside it.
class PlayerStatsCanvas : public HealthBarController {
public:
    Engine::Handle<Engine::TextRenderer> currentHealthTxt;
    Engine::Handle<Engine::TextRenderer> maxHealthTxt;
    Engine::Handle<Engine::TextRenderer> attackTxt;
    Engine::Handle<Engine::TextRenderer> defenceTxt;

    void UpdateCurrentHealtTxt(int value);
    void UpdateMaxHealt(int value);
    void UpdateAttack(int value);
    void UpdateDefence(int value);

    template <class V>
    void VisitFields(V& v) {
        // A member template cannot be virtual, so the bar's own fields are reached through this
        // explicit call.
        HealthBarController::VisitFields(v);
        v("currentHealthTxt", currentHealthTxt);
        v("maxHealthTxt", maxHealthTxt);
        v("attackTxt", attackTxt);
        v("defenceTxt", defenceTxt);
    }
};

}  // namespace Gameplay::Character
