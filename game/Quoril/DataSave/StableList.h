#pragma once
#include <deque>

#include "serialization/FieldIO.h"

namespace Quoril::DataSave {

// A saved list whose entries keep their address while the list grows, so a screen may hold an
// entry for as long as it lives. Reading overwrites the entries in place and then appends or
// drops at the end, so the list takes exactly the document's entries.
template <class T>
using StableList = std::deque<T>;

}  // namespace Quoril::DataSave

namespace Engine {

template <class T>
struct FieldIO<std::deque<T>> {
    static void Write(const std::deque<T>& value, Json& out) {
        SerializationDetail::SetEmptyList(out);
        for (const auto& element : value) FieldIO<T>::Write(element, SerializationDetail::AddElement(out));
    }
    static void Read(const Json& json, std::deque<T>& value, ReadState& state) {
        const size_t count = SerializationDetail::ListSize(json, state);
        if (!state.Applying()) {
            for (size_t i = 0; i < count; ++i) {
                ReadState::Scope scope(state, i);
                T scratch{};
                FieldIO<T>::Read(SerializationDetail::ElementAt(json, i), scratch, state);
            }
            return;
        }
        while (value.size() > count) value.pop_back();
        for (size_t i = 0; i < count; ++i) {
            ReadState::Scope scope(state, i);
            if (i < value.size()) {
                // Like a fresh element: keys absent from the document read as defaults.
                value[i] = T{};
                FieldIO<T>::Read(SerializationDetail::ElementAt(json, i), value[i], state);
            } else {
                value.emplace_back();
                FieldIO<T>::Read(SerializationDetail::ElementAt(json, i), value.back(), state);
            }
        }
    }
};

}  // namespace Engine
