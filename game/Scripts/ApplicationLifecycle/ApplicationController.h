#pragma once
#include <memory>

#include "Quoril/DataSave/GameData.h"
#include "Scripts/GamePlay/SO/Bindings.h"
#include "Scripts/GamePlay/SO/GameDatabase.h"
#include "bus/MessageBus.h"
#include "di/LifetimeScope.h"
#include "serialization/RecordRef.h"
#include "serialization/TemplateRef.h"
#include "tasks/Task.h"

namespace ApplicationLifecycle {

// The root scope: lives in "Startup" and survives every later scene change. It registers the
// application-wide services; its start fixes the frame rate, loads the save file and opens the
// main menu. Its five references are authored on the scene object.
class ApplicationController : public Engine::LifetimeScope {
public:
    Engine::TemplateRef loaderMediator;
    Engine::RecordRef<Gameplay::SO::GameDatabase> gameDatabase;
    Engine::RecordRef<Quoril::DataSave::GameData> gameData;
    Engine::TemplateRef uiParticleManager;
    Engine::RecordRef<Gameplay::SO::Bindings> bindings;

    ApplicationController();
    void Start() override;

    // Done once the save file is loaded and the main menu has been asked for.
    const Engine::Task<void>& StartTask() const { return _start; }

    template <class V>
    void VisitFields(V& v) {
        v("loaderMediator", loaderMediator);
        v("gameDatabase", gameDatabase);
        v("gameData", gameData);
        v("uiParticleManager", uiParticleManager);
        v("bindings", bindings);
    }

protected:
    void Configure(Engine::ContainerBuilder& builder) override;

private:
    Engine::Task<void> RunStart();

    std::shared_ptr<Engine::MessageBus> _bus;
    Engine::Task<void> _start;
};

}  // namespace ApplicationLifecycle
