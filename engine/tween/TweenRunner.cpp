/*
 * Stores tweens in reusable records and plays them from two application hooks, one per frame and
 * one per fixed step. A pass walks the active list and advances each due record through its delay,
 * its start and its cycles, then eases the progress and writes it to the target. Callbacks may
 * create or kill tweens at any of these points, so code that continues after one checks that the
 * record is still the same live tween. Ending a tween retires its generation first, then notifies
 * callbacks and waiters. Slots return to the free list when no pass is running.
 */
#include "tween/TweenRunner.h"

#include <cmath>

#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Transform.h"

namespace Engine {

namespace {
// Float clocks accumulate rounding; a tween that is this close to its end has ended.
constexpr float kTimeEpsilon = 1e-5f;

// The current application's runner, set and cleared by it; a handle kept from an earlier run carries
// that run's serial and so never finds this one.
TweenRunner* g_live = nullptr;
uint32_t g_liveSerial = 0;
// Incremented before use, so the first serial is 1 and 0 stays reserved for default handles and
// for no live runner.
uint32_t g_nextSerial = 0;

// Decaying swings that start towards +1 and settle exactly on 0 at p = 1.
float PunchWave(float p, int swings, float elasticity) {
    // Each swing is half a sine wave. With 5 swings and elasticity 0.5, p = 0.1 gives 1 * 0.9 =
    // 0.9, and p = 0.3 gives -1 * 0.5 * 0.7 = -0.35.
    float wave = std::sin(p * static_cast<float>(swings) * Mathf::PI);
    if (wave < 0.f) wave *= elasticity;
    return wave * (1.f - p);
}

// Callbacks run under the owner of the code that made the tween, so tasks they start belong
// to the same scene.
void Invoke(const std::function<void()>& fn, const char* what, Scene* owner) {
    if (!fn) return;
    Application::OwnerScope scope(Application::Current(), owner);
    // During a pass, an exception escaping from here would skip the remaining tweens and the
    // decrement of _passDepth, after which dead records would no longer be compacted.
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error(std::string("tween ") + what + " callback: " + e.what());
    } catch (...) {
        Log::Error(std::string("tween ") + what + " callback: unknown exception");
    }
}
}  // namespace

// Tween tokens name a record and its generation, so a token of a tween that ended does nothing.
struct TweenRunner::OwnerTarget final : detail::SubscriptionTarget {
    explicit OwnerTarget(TweenRunner& r) : runner(r) {}
    // Reverses the packing in OwnerToken: the low 32 bits are the index, the high 32 the
    // generation. Generation 3 at index 7 is 3 * 2^32 + 7.
    static Tween Decode(uint32_t serial, uint64_t id) {
        return Tween(serial, static_cast<uint32_t>(id), static_cast<uint32_t>(id >> 32));
    }
    void Unsubscribe(uint64_t id) override {
        Tween t = Decode(runner._serial, id);
        if (runner.Find(t)) runner.Kill(t._index, false);
    }
    bool IsSubscribed(uint64_t id) const override { return runner.Find(Decode(runner._serial, id)) != nullptr; }
    TweenRunner& runner;
};

Subscription TweenRunner::OwnerToken(const Tween& t) {
    return Subscription(_ownerTarget, (static_cast<uint64_t>(t._generation) << 32) | t._index);
}

TweenRunner::TweenRunner(Application& app)
    : _app(app), _serial(++g_nextSerial), _ownerTarget(std::make_shared<OwnerTarget>(*this)) {
    g_live = this;
    g_liveSerial = _serial;
    // Both hooks and the unload listener capture this, so the destructor disposes them before
    // anything else.
    _frameHook = app.AddHook(FramePhase::Tweens, [this] {
        auto& t = _app.Time();
        UpdateFrame(t.deltaTime, t.unscaledDeltaTime);
    });
    _physicsHook = app.AddHook(FramePhase::FixedUpdate, [this] { UpdatePhysics(_app.Time().fixedDeltaTime); });
    _unloadListener = app.Scenes().sceneUnloading.Add([this](Scene& scene) { KillOwnedBy(&scene); });
}

TweenRunner::~TweenRunner() {
    _frameHook.Dispose();
    _physicsHook.Dispose();
    _unloadListener.Dispose();
    // Waiting coroutines belong to their owners, who destroy them; they must not resume into a
    // runner that is gone.
    for (auto& [id, wait] : _waits) wait.awaiter->Finish(false);
    _waits.clear();
    // Cleared only if this runner is still the live one; a newer runner may already have replaced
    // it.
    if (g_live == this) {
        g_live = nullptr;
        g_liveSerial = 0;
    }
}

// Asks the current application for its runner, whereas FindBySerial only compares against the live
// one and may return null.
TweenRunner& TweenRunner::Get() { return Application::Current().GetService<TweenRunner>(); }

TweenRunner* TweenRunner::FindBySerial(uint32_t serial) {
    return serial != 0 && serial == g_liveSerial ? g_live : nullptr;
}

TweenRunner::Extras& TweenRunner::ExtrasOf(Record& r) {
    if (!r.extras) r.extras = std::make_unique<Extras>();
    return *r.extras;
}

// Reuses a freed slot or appends a new one, then resets everything except the generation. A tween
// made during a pass joins the end of the active list and is first advanced by a later pass.
Tween TweenRunner::Create(Kind kind, float duration, Transform* target) {
    uint32_t index;
    if (!_free.empty()) {
        index = _free.back();
        _free.pop_back();
    } else {
        index = static_cast<uint32_t>(_records.size());
        _records.emplace_back();
    }
    Record& r = _records[index];
    // Carried over the reset: End raised it when the previous tween finished, and restarting it
    // could make an old handle match the new tween.
    uint32_t generation = r.generation;
    r = Record{};
    r.generation = generation;
    r.state = State::Active;
    r.kind = kind;
    r.duration = std::max(0.f, duration);
    r.owner = _app.CurrentOwner();
    if (target) {
        r.transform = target;
        r.life = target->gameObject().LifeFlag();
        r.hasLife = true;
        // Cast to the Object base so that the address equals the one KillAll compares with.
        r.id = static_cast<const Object*>(&target->gameObject());
    }
    _active.push_back(index);
    ++_runningCount;
    return Tween(_serial, index, generation);
}

// The state test is needed as well as the generation, since a retired slot already holds the
// generation its next tween will use.
TweenRunner::Record* TweenRunner::Find(const Tween& t) {
    if (t._runner != _serial || t._index >= _records.size()) return nullptr;
    Record& r = _records[t._index];
    return r.state == State::Active && r.generation == t._generation ? &r : nullptr;
}

const TweenRunner::Record* TweenRunner::Find(const Tween& t) const {
    return const_cast<TweenRunner*>(this)->Find(t);
}

void TweenRunner::UpdateFrame(float scaledDelta, float unscaledDelta) { Pass(false, scaledDelta, unscaledDelta); }

void TweenRunner::UpdatePhysics(float fixedDelta) { Pass(true, fixedDelta, fixedDelta); }

// Runs one round for either the physics tweens or the others. The depth counter keeps End from
// compacting the list while it is being walked, even if passes nest.
void TweenRunner::Pass(bool physics, float scaledDelta, float unscaledDelta) {
    ++_passDepth;
    // Taken once, so tweens that callbacks append wait for a later pass. Indexing is used because
    // appending may reallocate the list.
    const size_t count = _active.size();
    for (size_t i = 0; i < count; ++i) {
        uint32_t index = _active[i];
        Record& r = _records[index];
        if (r.state != State::Active || r.paused) continue;
        if ((r.update == TweenUpdate::Physics) != physics) continue;
        Advance(index, r.update == TweenUpdate::Unscaled ? unscaledDelta : scaledDelta);
    }
    --_passDepth;
    if (_passDepth == 0 && _needsCompact) Compact();
}

// Moves one tween forward by dt: lifetime check, delay, start, finished cycles, then the value for
// the current position. The order matters, as nothing may touch the transform once its object has
// expired.
void TweenRunner::Advance(uint32_t index, float dt) {
    Record& r = _records[index];
    const uint32_t generation = r.generation;
    if (r.hasLife && r.life.expired()) {
        End(index, false);
        return;
    }
    if (r.delayElapsed < r.delay) {
        r.delayElapsed += dt;
        if (r.delayElapsed < r.delay - kTimeEpsilon) return;
        // The part of the step beyond the delay is played at once. With a delay of 0.5 and steps
        // of 0.3, the second step reaches 0.6 and leaves 0.1 for the tween.
        dt = r.delayElapsed - r.delay;
        r.delayElapsed = r.delay;
    }
    if (!r.started) {
        Begin(r);
        // Beginning may call a user getter, and that getter can kill this tween.
        if (!Alive(index, generation)) return;
    }
    r.elapsed += dt;
    // A loop, because one long step can finish several cycles, each with its own step callback.
    // With duration 0.5, elapsed 0.45 and a step of 0.1, the cycle ends and 0.05 carries into the
    // next.
    while (r.elapsed >= r.duration - kTimeEpsilon) {
        const bool last = r.loops >= 0 && r.completedLoops + 1 >= r.loops;
        if (last) {
            r.completedLoops = r.loops;
            ApplyFinal(r);
            if (r.extras) Invoke(r.extras->onStepComplete, "step-complete", r.owner);
            // The setter or the step callback may already have ended the tween; ending it twice
            // would corrupt the running count.
            if (Alive(index, generation)) End(index, true);
            return;
        }
        ++r.completedLoops;
        // A zero-length cycle would spin forever: play one cycle per update.
        r.elapsed = r.duration > 0.f ? r.elapsed - r.duration : 0.f;
        if (r.extras && r.extras->onStepComplete) {
            Invoke(r.extras->onStepComplete, "step-complete", r.owner);
            if (!Alive(index, generation)) return;
        }
        if (r.duration <= 0.f) break;
    }
    float t = r.duration > 0.f ? r.elapsed / r.duration : 1.f;
    // Odd cycles mirror the time before easing, so the way back retraces the same curve in
    // reverse.
    if (r.loopType == LoopType::Yoyo && (r.completedLoops & 1)) t = 1.f - t;
    Apply(r, Eased(r, t));
    if (r.extras && r.extras->onUpdate) Invoke(r.extras->onUpdate, "update", r.owner);
}

// A curve, if set, wins over the enum. Its input is clamped here, while Evaluate clamps its own.
float TweenRunner::Eased(const Record& r, float t) const {
    if (r.extras && r.extras->curve) return r.extras->curve->Evaluate(Mathf::Clamp01(t));
    return Evaluate(r.ease, t);
}

// Captures the start value and derives the end from it, once per tween; later cycles reuse both.
// Punches and shakes need no end value, since they are offsets around the start.
void TweenRunner::Begin(Record& r) {
    r.started = true;
    Transform* tr = r.transform;
    auto target = [&](Vector3 start) { return r.relative ? start + r.to : r.to; };
    switch (r.kind) {
        case Kind::Move: r.start = tr->Position(); r.end = target(r.start); break;
        case Kind::LocalMove: r.start = tr->LocalPosition(); r.end = target(r.start); break;
        case Kind::Jump: r.start = tr->Position(); r.end = target(r.start); break;
        case Kind::Scale: r.start = tr->LocalScale(); r.end = target(r.start); break;
        case Kind::Rotate:
        case Kind::LocalRotate: {
            float from = r.kind == Kind::Rotate ? tr->Rotation() : tr->LocalRotation();
            r.start = {from, 0.f, 0.f};
            float to = r.to.x;
            if (r.relative) to = from + r.to.x;
            else if (r.rotateMode == RotateMode::Shortest) to = from + Mathf::DeltaAngle(from, r.to.x);
            r.end = {to, 0.f, 0.f};
            break;
        }
        case Kind::PunchPosition:
        case Kind::ShakePosition: r.start = tr->LocalPosition(); break;
        case Kind::PunchScale:
        case Kind::ShakeScale: r.start = tr->LocalScale(); break;
        case Kind::PunchRotation:
        case Kind::ShakeRotation: r.start = {tr->LocalRotation(), 0.f, 0.f}; break;
        case Kind::Float: {
            Extras& x = ExtrasOf(r);
            if (x.floatGetter) r.start = {x.floatGetter(), 0.f, 0.f};
            r.end = {r.relative ? r.start.x + r.to.x : r.to.x, 0.f, 0.f};
            break;
        }
        case Kind::Vector: {
            Extras& x = ExtrasOf(r);
            if (x.vectorGetter) r.start = x.vectorGetter();
            r.end = target(r.start);
            break;
        }
        case Kind::Delay: break;
    }
    if (r.kind == Kind::ShakePosition || r.kind == Kind::ShakeScale || r.kind == Kind::ShakeRotation) {
        // Each direction change turns roughly about, varied by the randomness, so the jitter
        // stays around the start instead of drifting off.
        int changes = std::max(2, static_cast<int>(std::lround(r.vibrato * r.duration)));
        auto& points = ExtrasOf(r).shakePoints;
        // The first and last points stay zero because the loop below fills only those between
        // them; that makes the shake begin and end on the start value.
        points.assign(static_cast<size_t>(changes) + 1, Vector3{});
        float angle = Random::Range(0.f, 360.f);
        for (int k = 1; k < changes; ++k) {
            // Strength falls linearly with the point number: with 5 changes, point 1 keeps 0.8 and
            // point 4 keeps 0.2.
            float fade = r.fadeOut ? 1.f - static_cast<float>(k) / static_cast<float>(changes) : 1.f;
            float a = angle * Mathf::Deg2Rad;
            float zSign = (k & 1) ? 1.f : -1.f;
            points[k] = Vector3{std::cos(a) * r.strength.x, std::sin(a) * r.strength.y, zSign * r.strength.z} * fade;
            angle += 180.f + Random::Range(-r.amount, r.amount);
        }
    }
}

// Writes the value for eased progress p, which may leave 0..1 for overshooting eases. Begin must
// have run first, since the start, end and shake points come from there.
void TweenRunner::Apply(Record& r, float p) {
    Transform* tr = r.transform;
    switch (r.kind) {
        case Kind::Move: tr->SetPosition(Vector3::Lerp(r.start, r.end, p)); break;
        case Kind::LocalMove: tr->SetLocalPosition(Vector3::Lerp(r.start, r.end, p)); break;
        case Kind::Scale: tr->SetLocalScale(Vector3::Lerp(r.start, r.end, p)); break;
        case Kind::Rotate: tr->SetRotation(Mathf::LerpUnclamped(r.start.x, r.end.x, p)); break;
        case Kind::LocalRotate: tr->SetLocalRotation(Mathf::LerpUnclamped(r.start.x, r.end.x, p)); break;
        case Kind::Jump: {
            int jumps = std::max(1, r.vibrato);
            float along = p * static_cast<float>(jumps);
            float f = along - std::floor(along);
            // Keeps an overshooting ease from starting another hop beyond the end.
            if (p >= 1.f) f = 0.f;
            Vector3 pos = Vector3::Lerp(r.start, r.end, p);
            // 4f(1 - f) is a parabola that is 0 at both ends of a hop and 1 in its middle. With 2
            // hops, p = 0.25 gives f = 0.5, the full height above the line.
            pos.y += r.amount * 4.f * f * (1.f - f);
            tr->SetPosition(pos);
            break;
        }
        case Kind::PunchPosition:
        case Kind::PunchScale:
        case Kind::PunchRotation: {
            int swings = std::max(1, static_cast<int>(std::lround(r.vibrato * r.duration)));
            float w = PunchWave(p, swings, Mathf::Clamp01(r.amount));
            if (r.kind == Kind::PunchPosition) tr->SetLocalPosition(r.start + r.strength * w);
            else if (r.kind == Kind::PunchScale) tr->SetLocalScale(r.start + r.strength * w);
            else tr->SetLocalRotation(r.start.x + r.strength.x * w);
            break;
        }
        case Kind::ShakePosition:
        case Kind::ShakeScale:
        case Kind::ShakeRotation: {
            const auto& points = r.extras->shakePoints;
            float along = Mathf::Clamp01(p) * static_cast<float>(points.size() - 1);
            // Limits k so that k + 1 stays a valid index: with 6 points and p = 1, k is 4 and the
            // blend factor 1, which lands on the last point.
            size_t k = std::min(static_cast<size_t>(along), points.size() - 2);
            Vector3 offset = Vector3::Lerp(points[k], points[k + 1], along - static_cast<float>(k));
            if (r.kind == Kind::ShakePosition) tr->SetLocalPosition(r.start + offset);
            else if (r.kind == Kind::ShakeScale) tr->SetLocalScale(r.start + offset);
            else tr->SetLocalRotation(r.start.x + offset.x);
            break;
        }
        case Kind::Float:
            if (r.extras && r.extras->floatSetter) r.extras->floatSetter(Mathf::LerpUnclamped(r.start.x, r.end.x, p));
            break;
        case Kind::Vector:
            if (r.extras && r.extras->vectorSetter) r.extras->vectorSetter(Vector3::Lerp(r.start, r.end, p));
            break;
        case Kind::Delay: break;
    }
}

void TweenRunner::ApplyFinal(Record& r) {
    // Yoyo with an even number of cycles ends where it began.
    bool backwards = r.loopType == LoopType::Yoyo && r.loops > 0 && ((r.loops - 1) & 1);
    Apply(r, Eased(r, backwards ? 0.f : 1.f));
}

// A completing kill writes the final value first; a plain kill leaves the target as it is. Neither
// runs the step callback.
void TweenRunner::Kill(uint32_t index, bool complete) {
    Record& r = _records[index];
    if (r.state != State::Active) return;
    if (complete) {
        const uint32_t generation = r.generation;
        bool targetGone = r.hasLife && r.life.expired();
        if (!targetGone) {
            // A tween killed during its delay has no start or end value yet, and the final value
            // depends on them.
            if (!r.started) Begin(r);
            if (!Alive(index, generation)) return;
            if (r.loops > 0) r.completedLoops = r.loops;
            ApplyFinal(r);
            if (!Alive(index, generation)) return;
        }
        // If the target is gone there is nothing to write to, so the tween ends as not completed
        // and OnComplete stays silent.
        End(index, !targetGone);
        return;
    }
    End(index, false);
}

// Retires the record, then runs OnComplete if completed, OnKill, the waiting coroutines and the
// shared task, in that order. The record must be active on entry.
void TweenRunner::End(uint32_t index, bool completed) {
    Record& r = _records[index];
    // State and generation change before any callback, so handles are already dead inside them and
    // a callback that kills this same tween does nothing.
    r.state = State::Dead;
    ++r.generation;
    --_runningCount;
    _needsCompact = true;
    // Moved to locals because a callback may end another tween outside a pass, which compacts the
    // list and can hand this slot to a new tween.
    std::unique_ptr<Extras> extras = std::move(r.extras);
    Scene* owner = r.owner;
    if (extras) {
        if (completed) Invoke(extras->onComplete, "complete", owner);
        Invoke(extras->onKill, "kill", owner);
        for (uint64_t id : extras->waits) {
            auto it = _waits.find(id);
            if (it == _waits.end()) continue;
            Wait wait = it->second;
            // The entry is copied out and erased before resuming, as the resumed coroutine may add
            // or cancel waits and change the map.
            _waits.erase(it);
            wait.awaiter->Finish(completed);
            wait.handle.resume();
        }
        if (extras->completion) extras->completion->TrySetResult(completed);
    }
    if (_passDepth == 0) Compact();
}

// Moves dead records to the free list and closes the gaps, keeping the order of the rest. A slot
// must leave the active list before reuse; otherwise it would be listed twice and advanced twice
// in a pass.
void TweenRunner::Compact() {
    _needsCompact = false;
    size_t out = 0;
    for (size_t i = 0; i < _active.size(); ++i) {
        uint32_t index = _active[i];
        Record& r = _records[index];
        if (r.state == State::Dead) {
            r.state = State::Free;
            r.transform = nullptr;
            r.life.reset();
            r.extras.reset();
            _free.push_back(index);
        } else {
            _active[out++] = index;
        }
    }
    _active.resize(out);
}

int TweenRunner::KillAllWithId(const void* id, bool complete) {
    if (!id) return 0;
    // Handles are collected first because kills run callbacks and can compact the list. Each is
    // looked up again, since an earlier callback may have ended it.
    std::vector<Tween> matches;
    for (uint32_t index : _active) {
        const Record& r = _records[index];
        if (r.state == State::Active && r.id == id) matches.push_back(Tween(_serial, index, r.generation));
    }
    int killed = 0;
    for (const Tween& t : matches) {
        if (!Find(t)) continue;
        Kill(t._index, complete);
        ++killed;
    }
    return killed;
}

// Called when a scene unloads. Null is refused because it is also the owner of tweens already
// handed over, which would otherwise match.
int TweenRunner::KillOwnedBy(const Scene* owner) {
    if (!owner) return 0;
    std::vector<Tween> owned;
    for (uint32_t index : _active) {
        Record& r = _records[index];
        if (r.state != State::Active || r.owner != owner) continue;
        // A tween whose target lives on outlives the scene; its callbacks now belong to the application.
        if (r.hasLife) r.owner = nullptr;
        else owned.push_back(Tween(_serial, index, r.generation));
    }
    for (const Tween& t : owned)
        if (Find(t)) Kill(t._index, false);
    return static_cast<int>(owned.size());
}

// Plain kills: OnKill runs and OnComplete does not. Tweens created by those callbacks are not in
// the snapshot and stay alive.
void TweenRunner::KillEverything() {
    std::vector<Tween> all;
    for (uint32_t index : _active)
        if (_records[index].state == State::Active) all.push_back(Tween(_serial, index, _records[index].generation));
    for (const Tween& t : all)
        if (Find(t)) Kill(t._index, false);
}

uint64_t TweenRunner::AddWait(const Tween& t, TweenAwaiter* awaiter, std::coroutine_handle<> handle) {
    Record* r = Find(t);
    if (!r) return 0;
    uint64_t id = ++_nextWait;
    _waits.emplace(id, Wait{handle, awaiter});
    // The record stores ids instead of pointers, so a cancelled wait is simply missing from the
    // map when End looks for it.
    ExtrasOf(*r).waits.push_back(id);
    return id;
}

// Leaves the id in the tween's own list; End skips ids it cannot find.
void TweenRunner::CancelWait(uint64_t id) { _waits.erase(id); }

}  // namespace Engine
