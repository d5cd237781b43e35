#pragma once

namespace Gameplay::UI {

// The perk cards' pictures, drawn from shapes: the card backgrounds ("perk-card-green", ...)
// and the icons ("perk-heart", "perk-shield", ...) that the perks' card looks name. Registering
// again is harmless.
void RegisterPerkSprites();

}  // namespace Gameplay::UI
