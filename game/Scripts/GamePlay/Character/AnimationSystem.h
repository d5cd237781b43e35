#pragma once
#include <functional>
#include <memory>
#include <optional>

#include "animation/AnimationClip.h"
#include "animation/AnimationGraph.h"
#include "tasks/CancellationToken.h"
#include "tasks/Task.h"

namespace Engine {
class Animator;
}

namespace Gameplay::Character {

// One character's clip playback: a looping idle/walk pair cross-faded by weight, and above it one
// slot for a one-shot clip (attack, death, a skill's throw) that fades in over the locomotion,
// plays, and fades out or holds its last pose.
//
// Fades are tasks on the frame loop that hold `this`; Dispose (and the destructor) cancels them
// first, so none of them outlives the graph.
class AnimationSystem {
public:
    AnimationSystem(Engine::Animator& animator, std::shared_ptr<Engine::AnimationClip> idleClip,
                    std::shared_ptr<Engine::AnimationClip> walkClip);
    ~AnimationSystem();
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    Engine::Task<> Idle();
    Engine::Task<> Walk();
    // targetIndex 0 is idle, 1 is walk; a newer cross-fade stops an older one where it stands.
    Engine::Task<> LocomotionBlendTo(int targetIndex, float duration);

    // With blendOut the task ends when the clip (plus offsetTime) has played and faded out; without
    // it the task ends after the fade-in and the clip holds its last pose. An interrupted one-shot
    // still completes normally, so a flow awaiting it always goes on.
    Engine::Task<> PlayOneShot(std::shared_ptr<Engine::AnimationClip> oneShotClip, float offsetTime, bool blendOut);
    Engine::Task<> BlendIn(float duration);
    Engine::Task<> BlendOut(float duration, float delayTime, bool canBlend);
    Engine::Task<> Blend(Engine::CancellationToken token, float duration, std::function<void(float)> blendCallback,
                         float delay, std::function<void()> finishedCallBack);

    void InterruptOneShot();
    void DisconnectOneShot();
    void Dispose();

    // A dead character keeps its death pose: while set, PlayOneShot ignores every request.
    void SetDead(bool dead) { _dead = dead; }
    bool IsDead() const { return _dead; }

    // The fade of a one-shot covering `length` seconds: a tenth of it, at least 0.1 s, and never
    // more than half of it, so a short clip still reaches full weight.
    static float FadeTime(float length);

    bool IsValid() const { return playableGraph.IsValid(); }
    float LocomotionWeight(int input) const;
    // The one-shot's weight on the top mixer (0 when none plays).
    float OneShotWeight() const;
    bool HasOneShot() const { return oneShotPlayable.IsValid(); }
    std::shared_ptr<Engine::AnimationClip> OneShotClip() const;
    Engine::AnimationGraph Graph() const { return playableGraph; }

private:
    static void SettleSource(std::optional<Engine::CancellationTokenSource>& source);

    Engine::AnimationGraph playableGraph;
    Engine::AnimationNode topLevelMixer;
    Engine::AnimationNode locomotionMixer;
    Engine::AnimationNode oneShotPlayable;
    std::optional<Engine::CancellationTokenSource> _blendInCancellationTokenSource;
    std::optional<Engine::CancellationTokenSource> _blendOutCancellationTokenSource;
    std::optional<Engine::CancellationTokenSource> _locomotionCancellationTokenSource;
    bool _dead = false;
};

}  // namespace Gameplay::Character
