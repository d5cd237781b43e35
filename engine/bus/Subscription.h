#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

namespace detail {
// Whatever holds a handler: a broker's channel. A subscription only points at it weakly.
struct SubscriptionTarget {
    virtual ~SubscriptionTarget() = default;
    virtual void Unsubscribe(uint64_t id) = 0;
    virtual bool IsSubscribed(uint64_t id) const = 0;
};
}  // namespace detail

// A handler's registration. Disposing it (or destroying it) removes the handler; once its bus
// is gone it is simply inactive, so a subscription may outlive the bus it came from.
class Subscription {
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
