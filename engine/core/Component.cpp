#include "core/Component.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <typeindex>
#include <typeinfo>

#include "content/ComponentRegistry.h"
#include "core/Application.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "tasks/TaskScheduler.h"

namespace Engine {

Component::~Component() {
    // A component freed without the engine's destroy step (an object never put in a scene).
    ReleaseOwned();
}

void Component::RunLateUpdateOnlyAfterMoves() {
    if (_lateAfterMoves || _destroyed) return;
    _lateAfterMoves = true;
    transform().AddMoveWatchers({this});
    if (Application* app = Application::CurrentOrNull()) app->MarkMoved(*this);
}

CancellationToken Component::DestroyCancellationToken() {
    if (!_destroyToken) {
        _destroyToken = std::make_unique<CancellationTokenSource>();
        if (_destroyed) _destroyToken->Cancel();
    }
    return _destroyToken->Token();
}

void Component::Own(Subscription subscription) {
    if (_destroyed) return;  // disposed as it goes out of scope here
    // A component that keeps handing over short-lived tokens (tweens) drops the spent ones now
    // and then, so the list stays as long as what is still active.
    if (_owned.size() >= _ownedPruneAt) {
        std::erase_if(_owned, [](const Subscription& s) { return !s.IsActive(); });
        _ownedPruneAt = std::max<size_t>(16, 2 * _owned.size());
    }
    _owned.push_back(std::move(subscription));
}

void Component::ReleaseOwned() {
    if (!_tasks.Empty())
        if (TaskScheduler* scheduler = TaskScheduler::Current()) scheduler->DestroyTasksOf(*this);
    _tasks.Clear();
    if (_destroyToken) _destroyToken->Cancel();
    // Disposing may run code that owns more: take the list first.
    while (!_owned.empty()) {
        auto owned = std::move(_owned);
        _owned.clear();
        owned.clear();
    }
}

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
