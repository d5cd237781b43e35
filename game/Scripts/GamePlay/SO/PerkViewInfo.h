#pragma once
#include <string>

#include "core/Math.h"
#include "serialization/Record.h"

namespace Gameplay::SO {

// The look of a perk's card. The two pictures are sprite names of the UI's sprite library.
class PerkViewInfo : public Engine::Record {
public:
    std::string name;
    std::string perkSprite;
    std::string BackgroundSprite;
    Engine::Color nameColor{1.f, 1.f, 1.f, 1.f};

    template <class V>
    void VisitFields(V& v) {
        v("name", name);
        v("perkSprite", perkSprite);
        v("BackgroundSprite", BackgroundSprite);
        v("nameColor", nameColor);
    }
};

}  // namespace Gameplay::SO
