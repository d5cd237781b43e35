#pragma once
#include <type_traits>

#include "serialization/FieldIO.h"

namespace Gameplay::Character {

// Fails state when the member key of in is a number that is not above zero.
void RequireMemberAboveZero(const Engine::Json& in, const char* key, Engine::ReadState& state);

// Called from a component's VisitFields after the field itself: while content is read, an
// authored value that is not above zero fails the load, naming the file, object and field.
// Writing and other visitors pass through untouched.
template <class V>
void RequireAboveZero(V& v, const char* key) {
    if constexpr (std::is_same_v<V, Engine::SerializationDetail::ReadVisitor>) {
        RequireMemberAboveZero(v.in, key, v.state);
    } else {
        (void)v;
        (void)key;
    }
}

}  // namespace Gameplay::Character
