/*
 * Plays a character's clips through two levels of mixers. Idle and walk share the locomotion
 * mixer, which feeds input 0 of the top mixer; input 1 takes one one-shot clip at a time. Fades
 * are tasks that move the mixer weights frame by frame, with a separate cancellation source for
 * cross-fade, fade-in and fade-out. Starting a fade first cancels the running one of its kind, and
 * a new one-shot clears the slot before it connects.
 */
#include "Scripts/GamePlay/Character/AnimationSystem.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "animation/Animator.h"
#include "core/Application.h"
#include "core/Math.h"
#include "tasks/Awaitables.h"
#include "tasks/WhenAll.h"

namespace Gameplay::Character {

namespace {
constexpr int kLocomotionInput = 0;
constexpr int kOneShotInput = 1;

float FrameDelta() { return Engine::Application::Current().Time().deltaTime; }
}  // namespace

AnimationSystem::AnimationSystem(Engine::Animator& animator, std::shared_ptr<Engine::AnimationClip> idleClip,
                                 std::shared_ptr<Engine::AnimationClip> walkClip) {
    playableGraph = animator.CreateGraph("AnimationSystem");
    topLevelMixer = playableGraph.CreateMixer(2);
    playableGraph.SetRoot(topLevelMixer);
    locomotionMixer = playableGraph.CreateMixer(2);
    playableGraph.Connect(locomotionMixer, topLevelMixer, kLocomotionInput);
    topLevelMixer.SetInputWeight(kLocomotionInput, 1.f);

    // A missing clip leaves its input unconnected, but the input numbers stay fixed: 0 is idle, 1
    // is walk.
    if (idleClip) {
        idleClip->SetWrapMode(Engine::WrapMode::Loop);
        playableGraph.Connect(playableGraph.CreateClipPlayer(idleClip), locomotionMixer, 0);
    }
    if (walkClip) {
        walkClip->SetWrapMode(Engine::WrapMode::Loop);
        playableGraph.Connect(playableGraph.CreateClipPlayer(walkClip), locomotionMixer, 1);
    }
    // A fresh mixer weighs every input 0: start on idle, so the first cross-fade has a pose to
    // leave and the character never shows its unanimated rest pose.
    locomotionMixer.SetInputWeight(0, 1.f);
    locomotionMixer.SetInputWeight(1, 0.f);

    Idle().Forget();
    playableGraph.Play();
}

AnimationSystem::~AnimationSystem() { Dispose(); }

Engine::Task<> AnimationSystem::Idle() { return LocomotionBlendTo(0, 0.25f); }

Engine::Task<> AnimationSystem::Walk() { return LocomotionBlendTo(1, 0.25f); }

Engine::Task<> AnimationSystem::LocomotionBlendTo(int targetIndex, float duration) {
    SettleSource(_locomotionCancellationTokenSource);
    _locomotionCancellationTokenSource.emplace();
    Engine::CancellationToken token = _locomotionCancellationTokenSource->Token();

    // Every index except 0 counts as walk, which keeps both inputs within the mixer's two.
    const int target = targetIndex == 0 ? 0 : 1;
    const int other = 1 - target;
    // Fading from the current weights lets a new fade take over an unfinished one without a jump.
    // If walk stood at 0.5 when Idle was called, idle goes from 0.5 through 0.75 at half time to
    // 1.
    const float startWeight = locomotionMixer.InputWeight(target);
    const float startOther = locomotionMixer.InputWeight(other);
    float time = 0.f;
    try {
        while (true) {
            // Tested before the division below, so a duration of 0 snaps straight to the target,
            // and a full fade ends on exact weights.
            if (time >= duration) {
                locomotionMixer.SetInputWeight(target, 1.f);
                locomotionMixer.SetInputWeight(other, 0.f);
                co_return;
            }
            if (token.IsCancellationRequested()) co_return;
            time += FrameDelta();
            const float t = Engine::Mathf::Clamp01(time / duration);
            locomotionMixer.SetInputWeight(target, startWeight + t * (1.f - startWeight));
            locomotionMixer.SetInputWeight(other, startOther + t * (0.f - startOther));
            co_await Engine::NextFrame(token);
        }
    } catch (const Engine::OperationCanceled&) {
        // A newer cross-fade or the end of the graph took over; the weights stay where they are.
    }
}

float AnimationSystem::FadeTime(float length) {
    // For 2 s the fade is 0.2 s; for 0.5 s the minimum lifts it to 0.1 s; for 0.1 s the cap of
    // half the length brings it down to 0.05 s.
    return std::min(std::max(0.1f, 0.1f * length), 0.5f * length);
}

Engine::Task<> AnimationSystem::PlayOneShot(std::shared_ptr<Engine::AnimationClip> oneShotClip, float offsetTime,
                                            bool blendOut) {
    if (!oneShotClip || !playableGraph.IsValid() || _dead) co_return;
    // Asking again for the clip already in the slot does not restart it, even when it is only
    // holding its last pose.
    if (oneShotPlayable.IsValid() && oneShotPlayable.Clip() == oneShotClip) co_return;

    // Must come before the new clip is connected: a leftover fade-out would otherwise end by
    // disconnecting the new clip instead of its own.
    InterruptOneShot();

    oneShotPlayable = playableGraph.CreateClipPlayer(oneShotClip);
    playableGraph.Connect(oneShotPlayable, topLevelMixer, kOneShotInput);
    topLevelMixer.SetInputWeight(kOneShotInput, 1.f);

    const float length = offsetTime + oneShotClip->Length();
    const float fade = FadeTime(length);
    Engine::Task<> in = BlendIn(fade);
    // With offsetTime 0 and a 2 s clip, the fade-out waits 1.8 s and ends at 2 s. As the fade is
    // at most half the length, it is not due to start before the fade-in is over, so the two do
    // not compete for the weights.
    Engine::Task<> out = BlendOut(fade, length - fade, blendOut);
    // Both run side by side. Without blendOut the second returns at once, and the wait lasts only
    // as long as the fade-in.
    Engine::Task<> both = Engine::WhenAll(in, out);
    co_await both;
}

Engine::Task<> AnimationSystem::BlendIn(float duration) {
    SettleSource(_blendInCancellationTokenSource);
    _blendInCancellationTokenSource.emplace();
    // The fade is started in a statement of its own and then awaited: its arguments are not
    // temporaries of the co_await expression.
    Engine::Task<> fade = Blend(
        _blendInCancellationTokenSource->Token(), duration,
        [this](float x) {
            // The last frame's progress can overshoot 1, and an unclamped value would make the
            // other weight negative.
            const float w = Engine::Mathf::Clamp01(x);
            topLevelMixer.SetInputWeight(kLocomotionInput, 1.f - w);
            topLevelMixer.SetInputWeight(kOneShotInput, w);
        },
        0.f, nullptr);
    co_await fade;
}

Engine::Task<> AnimationSystem::BlendOut(float duration, float delayTime, bool canBlend) {
    // Leaves the slot connected at its weight, which is what holds the last pose.
    if (!canBlend) co_return;
    SettleSource(_blendOutCancellationTokenSource);
    _blendOutCancellationTokenSource.emplace();
    Engine::Task<> fade = Blend(
        _blendOutCancellationTokenSource->Token(), duration,
        [this](float x) {
            const float w = Engine::Mathf::Clamp01(x);
            topLevelMixer.SetInputWeight(kLocomotionInput, w);
            topLevelMixer.SetInputWeight(kOneShotInput, 1.f - w);
        },
        delayTime, [this] { DisconnectOneShot(); });
    // The finish callback empties the slot, so the same clip can be requested again afterwards.
    co_await fade;
}

// Waits out the delay, then feeds the callback a growing progress once a frame. Cancellation is
// swallowed here rather than passed on, which is why an interrupted one-shot completes normally
// for whoever awaits it.
Engine::Task<> AnimationSystem::Blend(Engine::CancellationToken token, float duration,
                                      std::function<void(float)> blendCallback, float delay,
                                      std::function<void()> finishedCallBack) {
    try {
        if (delay > 0.f) co_await Engine::Delay(delay, token);
        float progress = 0.f;
        while (progress < 1.f && !token.IsCancellationRequested()) {
            // A duration of 0 or less jumps to the end in one step instead of dividing by it.
            progress = duration > 0.f ? progress + FrameDelta() / duration : 1.f;
            blendCallback(progress);
            co_await Engine::NextFrame(token);
        }
        // The loop also ends on cancellation; without this test an interrupted fade would still
        // take its last step and run its finish.
        if (token.IsCancellationRequested()) co_return;
        blendCallback(1.f);
        if (finishedCallBack) finishedCallBack();
    } catch (const Engine::OperationCanceled&) {
        // Interrupted: the fade ends where it stands, without its last step or its finish.
    }
}

void AnimationSystem::SettleSource(std::optional<Engine::CancellationTokenSource>& source) {
    if (!source) return;
    // Move it out first: canceling resumes the waiting fade at once, and that fade may start a
    // new one that emplaces a fresh source here.
    Engine::CancellationTokenSource old = std::move(*source);
    source.reset();
    if (!old.IsCancellationRequested()) old.Cancel();
    old.Dispose();
}

void AnimationSystem::InterruptOneShot() {
    SettleSource(_blendInCancellationTokenSource);
    SettleSource(_blendOutCancellationTokenSource);
    // A canceled fade leaves the weights wherever they were, so locomotion is given full weight
    // again by hand.
    topLevelMixer.SetInputWeight(kLocomotionInput, 1.f);
    topLevelMixer.SetInputWeight(kOneShotInput, 0.f);
    if (oneShotPlayable.IsValid()) DisconnectOneShot();
}

void AnimationSystem::DisconnectOneShot() {
    if (topLevelMixer.IsValid()) playableGraph.Disconnect(topLevelMixer, kOneShotInput);
    oneShotPlayable.Destroy();
    // An empty node is what marks the slot as free for HasOneShot and for the repeat check in
    // PlayOneShot.
    oneShotPlayable = {};
}

// The fades go first because they write to the graph's mixers. A second call, such as the
// destructor's after an explicit one, finds no sources and no valid graph and does nothing.
void AnimationSystem::Dispose() {
    SettleSource(_blendInCancellationTokenSource);
    SettleSource(_blendOutCancellationTokenSource);
    SettleSource(_locomotionCancellationTokenSource);
    if (playableGraph.IsValid()) playableGraph.Destroy();
    oneShotPlayable = {};
}

float AnimationSystem::LocomotionWeight(int input) const { return locomotionMixer.InputWeight(input); }

float AnimationSystem::OneShotWeight() const {
    return oneShotPlayable.IsValid() ? topLevelMixer.InputWeight(kOneShotInput) : 0.f;
}

std::shared_ptr<Engine::AnimationClip> AnimationSystem::OneShotClip() const {
    return oneShotPlayable.IsValid() ? oneShotPlayable.Clip() : nullptr;
}

}  // namespace Gameplay::Character
