#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

#include "serialization/JsonFwd.h"
#include "serialization/ReadState.h"
#include "serialization/Serializable.h"

namespace Engine {

template <class T>
struct FieldIO;

// The kinds that are created by type name: record types and the polymorphic values that
// fields point at ({"type": "Name", ...fields}). Register each once, beside its own code:
//     ENGINE_REGISTER_RECORD(WeaponConfig, "WeaponConfig");
class RecordRegistry {
public:
    struct Kind {
        std::string name;
        std::type_index type;
        std::unique_ptr<Serializable> (*create)();
        void (*read)(const Json& json, Serializable& target, ReadState& state);
        void (*write)(const Serializable& source, Json& out);
    };

    template <class T>
    static bool Register(const std::string& name) {
        static_assert(std::is_base_of_v<Serializable, T>, "a registered kind derives from Engine::Serializable");
        static_assert(std::is_default_constructible_v<T>, "a registered kind needs a default constructor");
        return Add(Kind{
            name,
            std::type_index(typeid(T)),
            []() -> std::unique_ptr<Serializable> { return std::make_unique<T>(); },
            [](const Json& json, Serializable& target, ReadState& state) {
                FieldIO<T>::Read(json, dynamic_cast<T&>(target), state);
            },
            [](const Serializable& source, Json& out) { FieldIO<T>::Write(dynamic_cast<const T&>(source), out); },
        });
    }

    static const Kind* Find(const std::string& name);
    static const Kind* Find(std::type_index type);
    // The registered name, else the C++ name (for messages).
    static std::string DisplayName(std::type_index type);

private:
    static bool Add(Kind kind);
};

// Demangled C++ type name.
std::string DemangledTypeName(const std::type_info& type);

}  // namespace Engine

#define ENGINE_SERIALIZATION_CONCAT_(a, b) a##b
#define ENGINE_SERIALIZATION_CONCAT(a, b) ENGINE_SERIALIZATION_CONCAT_(a, b)
#define ENGINE_REGISTER_RECORD(Type, Name)                                                         \
    [[maybe_unused]] static const bool ENGINE_SERIALIZATION_CONCAT(engineRecordKind_, __COUNTER__) = \
        ::Engine::RecordRegistry::Register<Type>(Name)

#include "serialization/FieldIO.h"
