#pragma once

namespace Engine {

// Something the render service advances once a frame (after animation), in scaled time unless it
// asks for the unscaled clock.
class IParticleEmitter {
public:
    virtual ~IParticleEmitter() = default;
    virtual void Simulate(float deltaTime) = 0;
    virtual bool UsesUnscaledTime() const { return false; }
    // True when simulating would change nothing until it is played or fed again: the service
    // then stops calling it, and the emitter asks for frames again with RenderService::WakeEmitter.
    virtual bool Idle() const { return false; }
};

}  // namespace Engine
