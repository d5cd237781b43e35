/*
 * Fails a load when the number stored under a given key is zero or less; an absent key or a
 * non-number passes through without a failure.
 */
#include "Scripts/GamePlay/Character/ContentChecks.h"

#include <string>
#include <string_view>

#include "serialization/Json.h"

namespace Gameplay::Character {

void RequireMemberAboveZero(const Engine::Json& in, const char* key, Engine::ReadState& state) {
    auto it = in.find(key);
    if (it == in.end() || !it->is_number()) return;
    if (it->get<double>() > 0.0) return;
    // The scope puts the key on the state's path while Fail runs, so the message can name the
    // field.
    Engine::ReadState::Scope scope(state, std::string_view(it.key()));
    state.Fail("must be above 0, got " + it->dump());
}

}  // namespace Gameplay::Character
