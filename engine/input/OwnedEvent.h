#pragma once
#include <functional>

#include "core/Application.h"
#include "core/Event.h"
#include "core/Scene.h"

namespace Engine {

// An Event whose listeners each run under the task owner that was current when they were
// added: a component that subscribes in its scene's callbacks gets its input callbacks (and the
// tasks they start) owned by its scene, though input arrives in an engine phase. An owner whose
// scene has gone since falls back to the application.
template <class... Args>
class OwnedEvent : public Event<Args...> {
public:
    using Base = Event<Args...>;
    using typename Base::Handler;
    using typename Base::Id;

    Id Add(Handler handler) {
        Application* app = Application::CurrentOrNull();
        Scene* owner = app ? app->CurrentOwner() : nullptr;
        if (!owner) return Base::Add(std::move(handler));
        return Base::Add([owner, handler = std::move(handler)](Args... args) {
            Application& app = Application::Current();
            Application::OwnerScope scope(app, StillLoaded(app, owner) ? owner : nullptr);
            handler(args...);
        });
    }

private:
    static bool StillLoaded(Application& app, Scene* scene) {
        if (scene == &app.Scenes().PersistentScene()) return true;
        for (Scene* s : app.Scenes().LoadedScenes())
            if (s == scene) return true;
        return false;
    }
};

}  // namespace Engine
