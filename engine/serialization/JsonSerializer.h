#pragma once
#include <string>
#include <string_view>

#include "serialization/FieldIO.h"
#include "serialization/Json.h"
#include "serialization/ReadState.h"
#include "serialization/SerializationError.h"

namespace Engine {

// Writes and reads any type with VisitFields (or any other supported field type).
class JsonSerializer {
public:
    template <class T>
    static Json Write(const T& value) {
        Json out;
        FieldIO<T>::Write(value, out);
        return out;
    }
    // One line of compact JSON, keys in visit order, floats in their shortest form.
    template <class T>
    static std::string WriteText(const T& value) {
        return CompactJson(Write(value));
    }

    // Overwrites value in place: a present key sets its field, an absent key keeps it, unknown
    // keys are ignored and a list takes exactly the document's entries. A value of the wrong
    // type anywhere applies nothing and throws SerializationError naming its key path.
    template <class T>
    static void Read(const Json& json, T& value, ReadOptions options = {}) {
        ReadState check(options, false);
        FieldIO<T>::Read(json, value, check);
        ReadState apply(options, true);
        FieldIO<T>::Read(json, value, apply);
    }
    template <class T>
    static void ReadText(std::string_view text, T& value, ReadOptions options = {}) {
        Read(ParseJson(text), value, options);
    }
};

}  // namespace Engine
