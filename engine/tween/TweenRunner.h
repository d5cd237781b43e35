#pragma once
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/AnimationCurve.h"
#include "core/BlockRecycler.h"
#include "core/Application.h"
#include "tween/Tween.h"

namespace Engine {

// Owns and advances every tween: scaled and unscaled ones in the Tweens phase of the frame,
// physics ones once per fixed step (after FixedUpdate callbacks, before the world steps).
// Tweens advance in the order they were made; one made by a callback during an update first
// advances in the next update of its kind. A tween without a target (a value tween that was
// given no SetTarget) made while a scene's callback runs ends, uncompleted, when that scene
// unloads: its setter most likely reaches into the scene.
class TweenRunner : public Service {
public:
    explicit TweenRunner(Application& app);
    ~TweenRunner() override;

    static TweenRunner& Get();

    int RunningCount() const { return _runningCount; }
    int KillAllWithId(const void* id, bool complete);
    void KillEverything();
    int KillOwnedBy(const Scene* owner);

    // Advances the tweens of the given kinds by their clock (the frame hooks call these).
    void UpdateFrame(float scaledDelta, float unscaledDelta);
    void UpdatePhysics(float fixedDelta);

    // Internals shared with Tween and its awaiter; not for other callers.
    enum class Kind : uint8_t {
        Move, LocalMove, Rotate, LocalRotate, Scale,
        PunchPosition, PunchScale, PunchRotation,
        ShakePosition, ShakeScale, ShakeRotation,
        Jump, Float, Vector, Delay,
    };
    enum class State : uint8_t { Free, Active, Dead };

    // Rarely used parts live apart, so the hot loop walks small records.
    struct Extras {
        std::function<float()> floatGetter;
        std::function<void(float)> floatSetter;
        std::function<Vector3()> vectorGetter;
        std::function<void(Vector3)> vectorSetter;
        std::function<void()> onComplete, onStepComplete, onUpdate, onKill;
        std::unique_ptr<AnimationCurve> curve;
        std::vector<Vector3, RecyclingAllocator<Vector3>> shakePoints;
        std::vector<uint64_t> waits;
        std::unique_ptr<TaskCompletionSource<bool>> completion;
        // Most tweens with a callback last a fraction of a second: keep their blocks.
        static void* operator new(std::size_t bytes) { return RecycledAllocate(bytes); }
        static void operator delete(void* p, std::size_t bytes) noexcept { RecycledFree(p, bytes); }
    };
    struct Record {
        uint32_t generation = 1;
        State state = State::Free;
        Kind kind = Kind::Delay;
        TweenUpdate update = TweenUpdate::Scaled;
        Ease ease = DefaultEase;
        LoopType loopType = LoopType::Restart;
        RotateMode rotateMode = RotateMode::Shortest;
        bool started = false;
        bool paused = false;
        bool relative = false;
        bool hasLife = false;
        int loops = 1;
        int completedLoops = 0;
        int vibrato = 10;
        float duration = 0.f;
        float elapsed = 0.f;
        float delay = 0.f;
        float delayElapsed = 0.f;
        float amount = 0.f;  // elasticity, jump height or shake randomness
        bool fadeOut = true;
        Vector3 start, end, to, strength;
        Transform* transform = nullptr;
        std::weak_ptr<bool> life;
        const void* id = nullptr;
        Scene* owner = nullptr;  // whose callback made it; ends with that scene unless it has a target
        std::unique_ptr<Extras> extras;
    };
    struct Wait {
        std::coroutine_handle<> handle;
        TweenAwaiter* awaiter;
    };
    // Records in fixed blocks: they stay in place while callbacks add tweens, and neighbours
    // share cache lines as the update walks them.
    class RecordStore {
    public:
        size_t size() const { return _size; }
        Record& operator[](size_t i) { return _blocks[i >> kShift][i & kMask]; }
        const Record& operator[](size_t i) const { return _blocks[i >> kShift][i & kMask]; }
        void emplace_back() {
            if ((_size >> kShift) == _blocks.size()) _blocks.push_back(std::make_unique<Record[]>(kBlock));
            ++_size;
        }

    private:
        static constexpr size_t kShift = 8, kBlock = size_t{1} << kShift, kMask = kBlock - 1;
        std::vector<std::unique_ptr<Record[]>> _blocks;
        size_t _size = 0;
    };

    Tween Create(Kind kind, float duration, Transform* target);
    Record* Find(const Tween& t);
    const Record* Find(const Tween& t) const;
    static Extras& ExtrasOf(Record& r);
    void Kill(uint32_t index, bool complete);
    uint64_t AddWait(const Tween& t, TweenAwaiter* awaiter, std::coroutine_handle<> handle);
    void CancelWait(uint64_t id);
    static TweenRunner* FindBySerial(uint32_t serial);
    // A token that kills the tween when disposed (what Tween::OwnedBy hands its owner).
    Subscription OwnerToken(const Tween& t);

private:
    void Pass(bool physics, float scaledDelta, float unscaledDelta);
    void Advance(uint32_t index, float dt);
    void Begin(Record& r);
    void Apply(Record& r, float progress);
    void ApplyFinal(Record& r);
    float Eased(const Record& r, float t) const;
    // Marks the tween ended, then runs its callbacks and resumes its awaiters.
    void End(uint32_t index, bool completed);
    void Compact();
    bool Alive(uint32_t index, uint32_t generation) const {
        return _records[index].state == State::Active && _records[index].generation == generation;
    }

    Application& _app;
    uint32_t _serial;
    RecordStore _records;
    std::vector<uint32_t> _active;
    std::vector<uint32_t> _free;
    std::unordered_map<uint64_t, Wait> _waits;
    uint64_t _nextWait = 0;
    int _runningCount = 0;
    int _passDepth = 0;
    bool _needsCompact = false;
    Subscription _frameHook;
    Subscription _physicsHook;
    Subscription _unloadListener;
    struct OwnerTarget;
    std::shared_ptr<OwnerTarget> _ownerTarget;
};

}  // namespace Engine
