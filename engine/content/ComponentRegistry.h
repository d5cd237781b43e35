#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

#include "core/Component.h"
#include "serialization/FieldIO.h"
#include "serialization/Json.h"
#include "serialization/ReadState.h"

namespace Engine {

// Component types that templates and scenes name. Each registers once, beside its own code:
//     ENGINE_REGISTER_COMPONENT(Mover, "Mover");
// and its VisitFields (if it has one) lists the fields content may set.
class ComponentRegistry {
public:
    struct Entry {
        std::string name;
        std::type_index type;
        std::unique_ptr<Component> (*create)();
        void (*read)(const Json& fields, Component& target, ReadState& state);
        Json (*write)(const Component& source);
    };

    template <class T>
    static bool Register(const std::string& name) {
        static_assert(std::is_base_of_v<Component, T>, "ENGINE_REGISTER_COMPONENT needs a Component type");
        static_assert(std::is_default_constructible_v<T>, "a registered component needs a default constructor");
        return Add(Entry{
            name,
            std::type_index(typeid(T)),
            []() -> std::unique_ptr<Component> { return std::make_unique<T>(); },
            [](const Json& fields, Component& target, ReadState& state) {
                if constexpr (Visitable<T>) {
                    FieldIO<T>::Read(fields, dynamic_cast<T&>(target), state);
                } else if (!fields.is_object()) {
                    state.Fail("expected an object, got " + JsonTypeName(fields));
                }
            },
            [](const Component& source) -> Json {
                if constexpr (Visitable<T>)
                    return FieldIO<T>::Write(dynamic_cast<const T&>(source));
                else
                    return Json::object();
            },
        });
    }

    static const Entry* Find(const std::string& name);
    static const Entry* Find(std::type_index type);

private:
    static bool Add(Entry entry);
};

}  // namespace Engine

#define ENGINE_COMPONENT_CONCAT_(a, b) a##b
#define ENGINE_COMPONENT_CONCAT(a, b) ENGINE_COMPONENT_CONCAT_(a, b)
#define ENGINE_REGISTER_COMPONENT(Type, Name)                                                          \
    [[maybe_unused]] static const bool ENGINE_COMPONENT_CONCAT(engineComponentType_, __COUNTER__) = \
        ::Engine::ComponentRegistry::Register<Type>(Name)
