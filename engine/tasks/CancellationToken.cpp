/*
 * Implements cancellation as a list of one-shot callbacks held in a state that a source shares
 * with its tokens. Registering stores a callback under a nonzero id. The registration points back
 * weakly and removes the entry by that id, and canceling fires the remaining entries in
 * registration order. A linked source is an ordinary source whose state owns registrations on its
 * parents, so cancellation travels down through the same callbacks.
 */
#include "tasks/CancellationToken.h"

#include <algorithm>
#include <exception>

#include "core/Log.h"
#include "tasks/Task.h"

namespace Engine {

namespace detail {

CancellationState::~CancellationState() = default;

void CancellationState::Cancel() {
    if (canceled || disposed) return;
    canceled = true;
    // While this is above zero, Remove and Dispose only zero ids instead of erasing, so the
    // indices and the running function stay valid.
    ++invoking;
    // Callbacks added while this runs are called at once by Add; ones removed are skipped.
    for (size_t i = 0; i < callbacks.size(); ++i) {
        if (callbacks[i].id == 0) continue;
        // Spent before the call: if the callback disposes its own registration, Remove no longer
        // finds the id and leaves the entry alone.
        callbacks[i].id = 0;
        try {
            callbacks[i].fn();
        } catch (const std::exception& e) {
            Log::Error(std::string("Cancellation callback threw: ") + e.what());
        } catch (...) {
            Log::Error("Cancellation callback threw an unknown exception");
        }
    }
    --invoking;
    if (invoking == 0) callbacks.clear();
    parents.clear();
}

uint64_t CancellationState::Add(std::function<void()> fn) {
    if (canceled) {
        fn();
        return 0;
    }
    if (disposed) return 0;
    // Ids start at 1, because 0 marks both a spent entry and an inactive registration.
    uint64_t id = ++nextId;
    callbacks.push_back({id, std::move(fn)});
    return id;
}

void CancellationState::Remove(uint64_t id) {
    auto it = std::find_if(callbacks.begin(), callbacks.end(), [id](const Callback& c) { return c.id == id; });
    if (it == callbacks.end()) return;
    // A callback may be running right now (a canceled wait unregistering itself): keep it alive.
    if (invoking > 0)
        it->id = 0;
    else
        callbacks.erase(it);
}

void CancellationState::Dispose() {
    if (disposed) return;
    disposed = true;
    if (invoking > 0) {
        for (auto& c : callbacks) c.id = 0;
    } else {
        callbacks.clear();
    }
    parents.clear();
}

}  // namespace detail

CancellationRegistration& CancellationRegistration::operator=(CancellationRegistration&& o) noexcept {
    if (this != &o) {
        Dispose();
        _state = std::move(o._state);
        _id = o._id;
        o._id = 0;
    }
    return *this;
}

void CancellationRegistration::Dispose() {
    if (_id == 0) return;
    uint64_t id = _id;
    _id = 0;
    if (auto state = _state.lock()) state->Remove(id);
    _state.reset();
}

CancellationRegistration CancellationToken::Register(std::function<void()> callback) const {
    if (!_state) return {};
    uint64_t id = _state->Add(std::move(callback));
    // Either the callback has already run (canceled) or it never will (disposed), so there is
    // nothing to unregister.
    if (id == 0) return {};
    return CancellationRegistration(_state, id);
}

void CancellationToken::ThrowIfCancellationRequested() const {
    if (IsCancellationRequested()) throw OperationCanceled();
}

// Sources are made for every wait and tween; their states come back from the recycled blocks.
CancellationTokenSource::CancellationTokenSource()
    : _state(std::allocate_shared<detail::CancellationState>(RecyclingAllocator<detail::CancellationState>())) {}

CancellationTokenSource& CancellationTokenSource::operator=(CancellationTokenSource&& o) noexcept {
    if (this != &o) {
        Dispose();
        _state = std::move(o._state);
    }
    return *this;
}

CancellationTokenSource CancellationTokenSource::CreateLinked(std::initializer_list<CancellationToken> tokens) {
    return CreateLinked(std::vector<CancellationToken>(tokens));
}

CancellationTokenSource CancellationTokenSource::CreateLinked(const std::vector<CancellationToken>& tokens) {
    CancellationTokenSource source;
    // The parents' callbacks hold the child weakly, so a long-lived parent does not keep a dropped
    // child's state alive.
    std::weak_ptr<detail::CancellationState> weak = source._state;
    for (const CancellationToken& t : tokens) {
        // An already canceled token runs the lambda inside Register, which cancels this source, so
        // hooking the remaining tokens would be pointless.
        if (source._state->canceled) break;
        auto reg = t.Register([weak] {
            if (auto s = weak.lock()) s->Cancel();
        });
        if (reg.IsActive()) source._state->parents.push_back(std::move(reg));
    }
    return source;
}

void CancellationTokenSource::Cancel() {
    // A callback may destroy this source; the state stays alive until the loop is done.
    if (auto keep = _state) keep->Cancel();
}

void CancellationTokenSource::Dispose() {
    // The state itself is kept, so a source canceled before disposal still reports cancellation.
    if (_state) _state->Dispose();
}

}  // namespace Engine
