#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/BlockRecycler.h"
#include "core/ScratchVector.h"
#include "core/Subscription.h"

namespace Engine {

// A multicast callback list for plain events. Add hands back a Subscription that removes the
// listener; Invoke runs over a snapshot, so listeners may add or remove listeners while it runs
// (a listener removed during an invoke is not called afterwards in that invoke). The listeners
// live in a block that tokens point at weakly: a token disposed after its event is safe.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    // Listeners belong to the object that holds the event, not to its value: a copy starts with
    // none, and assigning one keeps the listeners the target has.
    Event(const Event&) {}
    Event& operator=(const Event&) { return *this; }
    Event(Event&&) noexcept = default;
    Event& operator=(Event&&) noexcept = default;
    ~Event() { Clear(); }

    Subscription Add(Handler handler) {
        if (!_core) _core = std::make_shared<Core>();
        uint64_t id = ++_core->nextId;
        // Listeners come and go with pooled objects: their slots reuse freed blocks.
        _core->slots.push_back(
            std::allocate_shared<Slot>(RecyclingAllocator<Slot>(), Slot{id, std::move(handler), true}));
        return Subscription(_core, id);
    }
    void Clear() {
        if (!_core) return;
        for (auto& s : _core->slots) s->live = false;
        _core->slots.clear();
    }
    bool HasListeners() const { return _core && !_core->slots.empty(); }
    size_t Count() const { return _core ? _core->slots.size() : 0; }

    void Invoke(Args... args) const {
        if (!_core || _core->slots.empty()) return;
        ScratchVector<std::shared_ptr<Slot>> snapshot;
        snapshot->assign(_core->slots.begin(), _core->slots.end());
        for (auto& s : *snapshot)
            if (s->live) s->handler(args...);
    }
    void operator()(Args... args) const { Invoke(args...); }

private:
    struct Slot {
        uint64_t id;
        Handler handler;
        bool live;
    };
    struct Core final : detail::SubscriptionTarget {
        std::vector<std::shared_ptr<Slot>> slots;
        uint64_t nextId = 0;
        void Unsubscribe(uint64_t id) override {
            auto it = std::find_if(slots.begin(), slots.end(), [id](auto& s) { return s->id == id; });
            if (it == slots.end()) return;
            (*it)->live = false;
            slots.erase(it);
        }
        bool IsSubscribed(uint64_t id) const override {
            return std::any_of(slots.begin(), slots.end(), [id](auto& s) { return s->id == id; });
        }
    };
    std::shared_ptr<Core> _core;
};

}  // namespace Engine
