#pragma once
#include <string>
#include <string_view>
#include <type_traits>

#include "serialization/FieldIO.h"

namespace Gameplay::Character {

// Called from a component's VisitFields after the field itself: while content is read, an
// authored value that is not above zero fails the load, naming the file, object and field.
// Writing and other visitors pass through untouched.
template <class V>
void RequireAboveZero(V& v, const char* key) {
    if constexpr (std::is_same_v<V, Engine::SerializationDetail::ReadVisitor>) {
        auto it = v.in.find(key);
        if (it == v.in.end() || !it->is_number()) return;
        if (it->template get<double>() > 0.0) return;
        Engine::ReadState::Scope scope(v.state, std::string_view(it.key()));
        v.state.Fail("must be above 0, got " + it->dump());
    } else {
        (void)v;
        (void)key;
    }
}

}  // namespace Gameplay::Character
