#pragma once
#include "core/Component.h"
#include "tasks/Task.h"

// Kept across scene changes; once started it waits twice five seconds of scaled game time.
class SceneSwitcher : public Engine::Component {
public:
    static constexpr float WaitSeconds = 5.f;

    void Awake() override;
    void Start() override;

    // Both waits are over.
    bool Finished() const { return _finished; }

private:
    Engine::Task<void> Run();
    bool _finished = false;
};
