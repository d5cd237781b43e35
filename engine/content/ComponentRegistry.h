#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

#include "core/Component.h"
#include "serialization/FieldIO.h"
#include "serialization/JsonFwd.h"
#include "serialization/ReadState.h"

namespace Engine {

// Component types that templates and scenes name. Each registers once, beside its own code:
//     ENGINE_REGISTER_COMPONENT(Mover, "Mover");
// (the type's own name, inside its namespace) and its VisitFields (if it has one) lists the
// fields content may set. The line defines a registration function; the build lists every
// such line of a library and calls them all from the library's one entry point
// (RegisterEngineComponents for the engine), so nothing relies on static initialisation.
class ComponentRegistry {
public:
    struct Entry {
        std::string name;
        std::type_index type;
        std::unique_ptr<Component> (*create)();
        void (*read)(const Json& fields, Component& target, ReadState& state);
        void (*write)(const Component& source, Json& out);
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
                } else {
                    SerializationDetail::RequireObject(fields, state);
                }
            },
            [](const Component& source, Json& out) {
                if constexpr (Visitable<T>)
                    FieldIO<T>::Write(dynamic_cast<const T&>(source), out);
                else
                    SerializationDetail::SetEmptyObject(out);
            },
        });
    }

    // The engine's own components are registered before the first look-up.
    static const Entry* Find(const std::string& name);
    static const Entry* Find(std::type_index type);

private:
    static bool Add(Entry entry);
};

// The engine library's entry point: registers every engine component.
void RegisterEngineComponents();

}  // namespace Engine

// The build defines ENGINE_COMPONENT_LIBRARY per library, so two libraries may each have a
// component of the same class name.
#ifndef ENGINE_COMPONENT_LIBRARY
#define ENGINE_COMPONENT_LIBRARY components
#endif
#define ENGINE_COMPONENT_FUNCTION_(library, Type) library##_component_##Type
#define ENGINE_COMPONENT_FUNCTION(library, Type) ENGINE_COMPONENT_FUNCTION_(library, Type)
#define ENGINE_REGISTER_COMPONENT(Type, Name)                                                    \
    extern "C" void ENGINE_COMPONENT_FUNCTION(ENGINE_COMPONENT_LIBRARY, Type)();     \
    extern "C" void ENGINE_COMPONENT_FUNCTION(ENGINE_COMPONENT_LIBRARY, Type)() {    \
        ::Engine::ComponentRegistry::Register<Type>(Name);                                       \
    }                                                                                            \
    static_assert(true, "")
