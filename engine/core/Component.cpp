#include "core/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeindex>
#include <typeinfo>

#include "content/ComponentRegistry.h"
#include "core/Application.h"
#include "core/GameObject.h"

namespace Engine {

Transform& Component::transform() const { return _owner->transform(); }
Scene* Component::GetScene() const { return _owner->GetScene(); }

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    if (auto* app = Application::CurrentOrNull()) app->ComponentEnabledChanged(*this);
}

bool Component::IsActiveAndEnabled() const { return _enabled && !_destroyed && _owner->ActiveInHierarchy(); }

std::string Component::TypeName() const {
    if (const ComponentRegistry::Entry* entry = ComponentRegistry::Find(std::type_index(typeid(*this))))
        return entry->name;
    const char* mangled = typeid(*this).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

}  // namespace Engine
