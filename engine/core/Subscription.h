#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

class Component;

namespace detail {
// Whatever holds a handler: an event, a broker's channel, the frame hooks, a UI element, the
// tween runner. A subscription only points at it weakly.
struct SubscriptionTarget {
    virtual ~SubscriptionTarget() = default;
    virtual void Unsubscribe(uint64_t id) = 0;
    virtual bool IsSubscribed(uint64_t id) const = 0;
};
}  // namespace detail

// The one token every registration hands back: event handlers, bus handlers, frame hooks, UI
// callbacks. Disposing it (or destroying it) removes the handler; once its source is gone it
// is simply inactive, so a token may outlive what it came from. Keep it in a member, give it
// to a component with OwnedBy (removed when the component is destroyed), or Forget it (the
// handler then lives as long as its source).
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::SubscriptionTarget> target, uint64_t id) : _target(std::move(target)), _id(id) {}
    Subscription(Subscription&& o) noexcept : _target(std::move(o._target)), _id(o._id) { o._id = 0; }
    Subscription& operator=(Subscription&& o) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Dispose(); }

    void Dispose();
    bool IsActive() const;
    // Hands the token to the component: the handler is removed when the component is destroyed
    // (at once when it already is).
    void OwnedBy(Component& owner) &&;
    // Lets go without removing the handler: it stays until its source goes.
    void Forget() &&;

private:
    std::weak_ptr<detail::SubscriptionTarget> _target;
    uint64_t _id = 0;
};

// Holds many subscriptions for one owner and ends them together.
class SubscriptionBag {
public:
    void Add(Subscription subscription) { _items.push_back(std::move(subscription)); }
    void Dispose() { _items.clear(); }
    size_t Size() const { return _items.size(); }

private:
    std::vector<Subscription> _items;
};

}  // namespace Engine
