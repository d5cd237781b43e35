#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Engine {

// A multicast callback list for plain events. Listeners are added and removed by handle;
// Invoke runs over a snapshot, so listeners may add or remove listeners while it runs
// (a listener removed during an invoke is not called afterwards in that invoke).
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Id = uint64_t;

    Id Add(Handler handler) {
        Id id = ++_nextId;
        _slots.push_back(std::make_shared<Slot>(Slot{id, std::move(handler), true}));
        return id;
    }
    bool Remove(Id id) {
        for (auto it = _slots.begin(); it != _slots.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->live = false;
                _slots.erase(it);
                return true;
            }
        }
        return false;
    }
    void Clear() {
        for (auto& s : _slots) s->live = false;
        _slots.clear();
    }
    bool HasListeners() const { return !_slots.empty(); }
    size_t Count() const { return _slots.size(); }

    void Invoke(Args... args) const {
        if (_slots.empty()) return;
        auto snapshot = _slots;
        for (auto& s : snapshot)
            if (s->live) s->handler(args...);
    }
    void operator()(Args... args) const { Invoke(args...); }

private:
    struct Slot {
        Id id;
        Handler handler;
        bool live;
    };
    std::vector<std::shared_ptr<Slot>> _slots;
    Id _nextId = 0;
};

// Removes its listener when it goes out of scope.
class EventSubscription {
public:
    EventSubscription() = default;
    template <class... Args>
    EventSubscription(Event<Args...>& event, typename Event<Args...>::Id id)
        : _remove([&event, id] { event.Remove(id); }) {}
    EventSubscription(EventSubscription&& o) noexcept : _remove(std::move(o._remove)) { o._remove = nullptr; }
    EventSubscription& operator=(EventSubscription&& o) noexcept {
        if (this != &o) {
            Dispose();
            _remove = std::move(o._remove);
            o._remove = nullptr;
        }
        return *this;
    }
    ~EventSubscription() { Dispose(); }
    void Dispose() {
        if (_remove) {
            auto r = std::move(_remove);
            _remove = nullptr;
            r();
        }
    }

private:
    std::function<void()> _remove;
};

}  // namespace Engine
