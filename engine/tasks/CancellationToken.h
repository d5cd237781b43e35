#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "core/BlockRecycler.h"

namespace Engine {

class CancellationRegistration;

namespace detail {

// Shared by a source and its tokens. Main thread only, like everything on the frame loop.
struct CancellationState {
    struct Callback {
        uint64_t id;
        std::function<void()> fn;
    };
    bool canceled = false;
    bool disposed = false;
    int invoking = 0;
    uint64_t nextId = 0;
    std::vector<Callback, RecyclingAllocator<Callback>> callbacks;
    std::vector<CancellationRegistration> parents;  // a linked source's hooks into its parents

    ~CancellationState();
    void Cancel();
    uint64_t Add(std::function<void()> fn);
    void Remove(uint64_t id);
    void Dispose();
};

}  // namespace detail

// Keeps a callback registered on a token; disposing it (or destroying it) unregisters.
class CancellationRegistration {
public:
    CancellationRegistration() = default;
    CancellationRegistration(std::weak_ptr<detail::CancellationState> state, uint64_t id)
        : _state(std::move(state)), _id(id) {}
    CancellationRegistration(CancellationRegistration&& o) noexcept : _state(std::move(o._state)), _id(o._id) {
        o._id = 0;
    }
    CancellationRegistration& operator=(CancellationRegistration&& o) noexcept;
    CancellationRegistration(const CancellationRegistration&) = delete;
    CancellationRegistration& operator=(const CancellationRegistration&) = delete;
    ~CancellationRegistration() { Dispose(); }

    void Dispose();
    bool IsActive() const { return _id != 0 && !_state.expired(); }

private:
    std::weak_ptr<detail::CancellationState> _state;
    uint64_t _id = 0;
};

// A read-only view of a source. The default token is never canceled.
class CancellationToken {
public:
    CancellationToken() = default;
    static CancellationToken None() { return {}; }

    bool IsCancellationRequested() const { return _state && _state->canceled; }
    // False for the default token and for a disposed source that was not canceled.
    bool CanBeCanceled() const { return _state && (_state->canceled || !_state->disposed); }
    // Runs at once when the token is already canceled (and then returns an inactive registration).
    [[nodiscard]] CancellationRegistration Register(std::function<void()> callback) const;
    void ThrowIfCancellationRequested() const;

private:
    friend class CancellationTokenSource;
    explicit CancellationToken(std::shared_ptr<detail::CancellationState> state) : _state(std::move(state)) {}
    std::shared_ptr<detail::CancellationState> _state;
};

// Cancel runs the registered callbacks synchronously (tasks waiting with the token resume
// as canceled before Cancel returns). Dispose drops the callbacks without running them and
// unhooks a linked source from its parents; a disposed source can no longer be canceled.
class CancellationTokenSource {
public:
    CancellationTokenSource();
    ~CancellationTokenSource() { Dispose(); }
    CancellationTokenSource(CancellationTokenSource&&) noexcept = default;
    CancellationTokenSource& operator=(CancellationTokenSource&& o) noexcept;
    CancellationTokenSource(const CancellationTokenSource&) = delete;
    CancellationTokenSource& operator=(const CancellationTokenSource&) = delete;

    // Canceled when any of the tokens is (at once if one already is).
    static CancellationTokenSource CreateLinked(std::initializer_list<CancellationToken> tokens);
    static CancellationTokenSource CreateLinked(const std::vector<CancellationToken>& tokens);

    CancellationToken Token() const { return CancellationToken(_state); }
    void Cancel();
    void Dispose();
    bool IsCancellationRequested() const { return _state && _state->canceled; }
    bool IsDisposed() const { return !_state || _state->disposed; }

private:
    std::shared_ptr<detail::CancellationState> _state;
};

}  // namespace Engine
