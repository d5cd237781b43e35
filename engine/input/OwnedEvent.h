#pragma once
#include <functional>

#include "core/Application.h"
#include "core/Event.h"
#include "core/Scene.h"

namespace Engine {

// An Event whose listeners each run under the task owner that was current when they were
// added: a component that subscribes in its callbacks gets its input callbacks (and the tasks
// they start) owned by itself and its scene, though input arrives in an engine phase. A
// component destroyed since leaves its scene; a scene that has gone since, the application.
template <class... Args>
class OwnedEvent : public Event<Args...> {
public:
    using Base = Event<Args...>;
    using typename Base::Handler;

    Subscription Add(Handler handler) {
        CapturedOwner owner = CapturedOwner::Current();
        if (!owner.scene) return Base::Add(std::move(handler));
        return Base::Add([owner = std::move(owner), handler = std::move(handler)](Args... args) {
            Application& app = Application::Current();
            CapturedOwner now = owner;
            if (!now.component && !StillLoaded(app, now.scene)) now.scene = nullptr;
            Application::OwnerScope scope(app, now);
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
