/*
 * Builds tweens and forwards work on a handle to the runner's record. A factory asks the runner
 * for a record, fills in the fields its kind needs and returns the handle; start and end values
 * are worked out later, when the runner begins the tween. Each setter or query finds the record
 * again through the runner serial, index and generation, and falls back to a neutral result if
 * that fails. The awaiter code at the end registers waiting coroutines with the runner and
 * withdraws them when their frame is destroyed.
 */
#include "tween/Tween.h"

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "tween/TweenRunner.h"

namespace Engine {

using Kind = TweenRunner::Kind;

namespace {
TweenRunner& R() { return TweenRunner::Get(); }
}  // namespace

// Null for a default handle and for one whose runner is no longer the live one; callers treat both
// like an ended tween.
TweenRunner* Tween::Runner() const { return TweenRunner::FindBySerial(_runner); }

// The find cannot fail here, because Create has just made the record active with this generation.
// `to` is stored as given, so a SetRelative chained afterwards still takes effect when the tween
// begins.
Tween Tween::Move(Transform& target, Vector3 to, float duration) {
    Tween t = R().Create(Kind::Move, duration, &target);
    R().Find(t)->to = to;
    return t;
}

Tween Tween::LocalMove(Transform& target, Vector3 to, float duration) {
    Tween t = R().Create(Kind::LocalMove, duration, &target);
    R().Find(t)->to = to;
    return t;
}

Tween Tween::Rotate(Transform& target, float degrees, float duration, RotateMode mode) {
    Tween t = R().Create(Kind::Rotate, duration, &target);
    auto* r = R().Find(t);
    // Angles travel in the x component; the runner reads just x for the rotation kinds.
    r->to = {degrees, 0.f, 0.f};
    r->rotateMode = mode;
    return t;
}

Tween Tween::LocalRotate(Transform& target, float degrees, float duration, RotateMode mode) {
    Tween t = R().Create(Kind::LocalRotate, duration, &target);
    auto* r = R().Find(t);
    r->to = {degrees, 0.f, 0.f};
    r->rotateMode = mode;
    return t;
}

Tween Tween::Scale(Transform& target, Vector3 to, float duration) {
    Tween t = R().Create(Kind::Scale, duration, &target);
    R().Find(t)->to = to;
    return t;
}

namespace {
// Declared ahead because the public factories below call them before their definitions.
Tween MakePunch(Kind kind, Transform& target, Vector3 strength, float duration, int vibrato, float elasticity);
Tween MakeShake(Kind kind, Transform& target, float duration, Vector3 strength, int vibrato, float randomness,
                bool fadeOut);
}  // namespace

Tween Tween::PunchPosition(Transform& target, Vector3 strength, float duration, int vibrato, float elasticity) {
    return MakePunch(Kind::PunchPosition, target, strength, duration, vibrato, elasticity);
}
Tween Tween::PunchScale(Transform& target, Vector3 strength, float duration, int vibrato, float elasticity) {
    return MakePunch(Kind::PunchScale, target, strength, duration, vibrato, elasticity);
}
Tween Tween::PunchRotation(Transform& target, float degrees, float duration, int vibrato, float elasticity) {
    return MakePunch(Kind::PunchRotation, target, {degrees, 0.f, 0.f}, duration, vibrato, elasticity);
}
Tween Tween::ShakePosition(Transform& target, float duration, Vector3 strength, int vibrato, float randomness,
                           bool fadeOut) {
    return MakeShake(Kind::ShakePosition, target, duration, strength, vibrato, randomness, fadeOut);
}
Tween Tween::ShakeScale(Transform& target, float duration, Vector3 strength, int vibrato, float randomness,
                        bool fadeOut) {
    return MakeShake(Kind::ShakeScale, target, duration, strength, vibrato, randomness, fadeOut);
}
Tween Tween::ShakeRotation(Transform& target, float duration, float degrees, int vibrato, float randomness,
                           bool fadeOut) {
    return MakeShake(Kind::ShakeRotation, target, duration, {degrees, 0.f, 0.f}, vibrato, randomness, fadeOut);
}

Tween Tween::Jump(Transform& target, Vector3 end, float height, int numJumps, float duration) {
    Tween t = R().Create(Kind::Jump, duration, &target);
    auto* r = R().Find(t);
    r->to = end;
    r->amount = height;
    // Jump reuses `vibrato` as its hop count and `amount` as the arc height. At least one hop is
    // kept, so 0 or a negative count still jumps once.
    r->vibrato = std::max(1, numJumps);
    return t;
}

Tween Tween::Float(std::function<float()> getter, std::function<void(float)> setter, float to, float duration) {
    // No transform means no lifetime flag and no id: KillAll cannot find this tween until
    // SetTarget or SetId gives it one.
    Tween t = R().Create(Kind::Float, duration, nullptr);
    auto* r = R().Find(t);
    r->to = {to, 0.f, 0.f};
    auto& x = TweenRunner::ExtrasOf(*r);
    x.floatGetter = std::move(getter);
    x.floatSetter = std::move(setter);
    return t;
}

Tween Tween::Float(float from, float to, float duration, std::function<void(float)> setter) {
    Tween t = R().Create(Kind::Float, duration, nullptr);
    auto* r = R().Find(t);
    // With no getter installed, the runner keeps this start value when the tween begins instead of
    // reading one.
    r->start = {from, 0.f, 0.f};
    r->to = {to, 0.f, 0.f};
    TweenRunner::ExtrasOf(*r).floatSetter = std::move(setter);
    return t;
}

Tween Tween::Vector(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 to,
                    float duration) {
    Tween t = R().Create(Kind::Vector, duration, nullptr);
    auto* r = R().Find(t);
    r->to = to;
    auto& x = TweenRunner::ExtrasOf(*r);
    x.vectorGetter = std::move(getter);
    x.vectorSetter = std::move(setter);
    return t;
}

// The runner applies nothing for this kind, so its effect comes through callbacks and waiters. It
// still counts as running and can be paused, looped or killed.
Tween Tween::Delay(float seconds) {
    Tween t = R().Create(Kind::Delay, seconds, nullptr);
    R().Find(t)->ease = Ease::Linear;
    return t;
}

namespace {
Tween MakePunch(Kind kind, Transform& target, Vector3 strength, float duration, int vibrato, float elasticity) {
    Tween t = R().Create(kind, duration, &target);
    auto* r = R().Find(t);
    r->strength = strength;
    r->vibrato = std::max(1, vibrato);
    // For punches `amount` is the elasticity; it is stored unclamped and limited to 0..1 when
    // applied.
    r->amount = elasticity;
    return t;
}

Tween MakeShake(Kind kind, Transform& target, float duration, Vector3 strength, int vibrato, float randomness,
                bool fadeOut) {
    Tween t = R().Create(kind, duration, &target);
    auto* r = R().Find(t);
    r->strength = strength;
    r->vibrato = std::max(1, vibrato);
    // For shakes `amount` is the spread around a half turn between direction changes. At 90 the
    // direction turns by 90 to 270 degrees; at 180 it can turn to any angle.
    r->amount = Mathf::Clamp(randomness, 0.f, 180.f);
    r->fadeOut = fadeOut;
    return t;
}
}  // namespace

int Tween::KillAll(const Object& target, bool complete) { return KillAllWithId(&target, complete); }

int Tween::KillAll(const Transform& target, bool complete) {
    // The id is compared as a raw address, so it must be taken through the same Object base that
    // Create stores; another base of the game object could have a different address.
    return KillAllWithId(static_cast<const Object*>(&target.gameObject()), complete);
}

// Goes through the nullable lookups, so a call with no current application or no runner returns 0.
int Tween::KillAllWithId(const void* id, bool complete) {
    auto* app = Application::CurrentOrNull();
    auto* runner = app ? app->FindService<TweenRunner>() : nullptr;
    return runner ? runner->KillAllWithId(id, complete) : 0;
}

int Tween::RunningCount() {
    auto* app = Application::CurrentOrNull();
    auto* runner = app ? app->FindService<TweenRunner>() : nullptr;
    return runner ? runner->RunningCount() : 0;
}

// Every setter looks the record up afresh: the handle may be stale.
#define TWEEN_RECORD_OR_RETURN(ret)                  \
    TweenRunner* runner = Runner();                  \
    auto* r = runner ? runner->Find(*this) : nullptr; \
    if (!r) return ret

Tween& Tween::SetEase(Ease ease) {
    TWEEN_RECORD_OR_RETURN(*this);
    r->ease = ease;
    // An authored curve takes precedence over the enum when evaluating, so it must go or the new
    // ease would have no effect.
    if (r->extras) r->extras->curve.reset();
    return *this;
}

Tween& Tween::SetEase(AnimationCurve curve) {
    TWEEN_RECORD_OR_RETURN(*this);
    TweenRunner::ExtrasOf(*r).curve = std::make_unique<AnimationCurve>(std::move(curve));
    return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
    TWEEN_RECORD_OR_RETURN(*this);
    // Any negative count becomes -1, the forever marker, and 0 is raised to 1.
    r->loops = count < 0 ? -1 : std::max(1, count);
    r->loopType = type;
    return *this;
}

// The runner compares the delay with the delay time already passed, so a longer delay set on a
// tween in play holds it until the difference has elapsed.
Tween& Tween::SetDelay(float seconds) {
    TWEEN_RECORD_OR_RETURN(*this);
    r->delay = std::max(0.f, seconds);
    return *this;
}

Tween& Tween::SetUpdate(TweenUpdate mode) {
    TWEEN_RECORD_OR_RETURN(*this);
    r->update = mode;
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    TWEEN_RECORD_OR_RETURN(*this);
    r->relative = relative;
    return *this;
}

// Replaces the id and the lifetime flag together. Having a flag also changes what a scene unload
// does: the tween is handed over to the application instead of being killed.
Tween& Tween::SetTarget(const Object& target) {
    TWEEN_RECORD_OR_RETURN(*this);
    r->id = &target;
    r->life = target.LifeFlag();
    r->hasLife = true;
    return *this;
}

Tween& Tween::OwnedBy(Component& owner) {
    TWEEN_RECORD_OR_RETURN(*this);
    (void)r;
    // The token carries the generation, so once the slot has gone to another tween, disposing the
    // old token leaves the new one alone.
    owner.Own(Runner()->OwnerToken(*this));
    return *this;
}

// Overwrites the id a transform tween got from its game object, so KillAll on that object no
// longer finds it.
Tween& Tween::SetId(const void* id) {
    TWEEN_RECORD_OR_RETURN(*this);
    r->id = id;
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    TWEEN_RECORD_OR_RETURN(*this);
    TweenRunner::ExtrasOf(*r).onComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnStepComplete(std::function<void()> callback) {
    TWEEN_RECORD_OR_RETURN(*this);
    TweenRunner::ExtrasOf(*r).onStepComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
    TWEEN_RECORD_OR_RETURN(*this);
    TweenRunner::ExtrasOf(*r).onUpdate = std::move(callback);
    return *this;
}

Tween& Tween::OnKill(std::function<void()> callback) {
    TWEEN_RECORD_OR_RETURN(*this);
    TweenRunner::ExtrasOf(*r).onKill = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete) {
    TWEEN_RECORD_OR_RETURN();
    (void)r;
    runner->Kill(_index, complete);
}

// The runner skips paused records entirely, so a pending delay stands still too.
void Tween::Pause() {
    TWEEN_RECORD_OR_RETURN();
    r->paused = true;
}

void Tween::Play() {
    TWEEN_RECORD_OR_RETURN();
    r->paused = false;
}

bool Tween::IsActive() const {
    TweenRunner* runner = Runner();
    return runner && runner->Find(*this);
}

// Also true while the tween is still waiting out its delay.
bool Tween::IsPlaying() const {
    TWEEN_RECORD_OR_RETURN(false);
    return !r->paused;
}

float Tween::Elapsed() const {
    TWEEN_RECORD_OR_RETURN(-1.f);
    return r->elapsed;
}

// A dead handle gives 0, the same as a tween in its first cycle; IsActive tells them apart.
int Tween::CompletedLoops() const {
    TWEEN_RECORD_OR_RETURN(0);
    return r->completedLoops;
}

float Tween::Duration() const {
    TWEEN_RECORD_OR_RETURN(0.f);
    return r->duration;
}

#undef TWEEN_RECORD_OR_RETURN

// The runner keeps the awaiter's address while it waits, so the awaiter cannot be copied;
// returning it directly constructs it in place.
TweenAwaiter Tween::operator co_await() const { return TweenAwaiter(*this); }
TweenAwaiter Tween::Completion() const { return TweenAwaiter(*this); }

Task<bool> Tween::AwaitCompletion() const {
    TweenRunner* runner = Runner();
    auto* r = runner ? runner->Find(*this) : nullptr;
    if (!r) return Task<bool>::FromResult(false);
    // One completion source is made on first use and shared by later calls; the runner sets its
    // result when the tween ends.
    auto& completion = TweenRunner::ExtrasOf(*r).completion;
    if (!completion) completion = std::make_unique<TaskCompletionSource<bool>>();
    return completion->GetTask();
}

// A non-zero id means the coroutine frame is being destroyed while still waiting. Without the
// cancel, the runner would later resume a destroyed frame.
TweenAwaiter::~TweenAwaiter() {
    if (_waitId == 0) return;
    if (TweenRunner* runner = TweenRunner::FindBySerial(_tween._runner)) runner->CancelWait(_waitId);
}

// Returning false lets the coroutine continue at once with the result false. That happens when the
// runner is gone or AddWait finds the tween already ended and returns 0.
bool TweenAwaiter::SuspendPlain(std::coroutine_handle<> handle) {
    TweenRunner* runner = _tween.Runner();
    if (!runner) return false;
    _waitId = runner->AddWait(_tween, this, handle);
    return _waitId != 0;
}

}  // namespace Engine
