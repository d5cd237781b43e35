#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "bus/MessageInterfaces.h"
#include "core/Application.h"
#include "tasks/WhenAll.h"

namespace Engine {

namespace detail {

struct BrokerBase {
    virtual ~BrokerBase() = default;
};

// Handlers run under the owner that subscribed them (its component, else its scene), so tasks
// they start end with it.
class HandlerOwnerScope {
public:
    explicit HandlerOwnerScope(const CapturedOwner& owner);

private:
    std::optional<Application::OwnerScope> _scope;
};
void LogHandlerFault(const std::exception_ptr& error);

// The handlers of one channel. Subscribing during a dispatch adds a handler for the next
// publish; unsubscribing during one skips it at once (slots are compacted after the dispatch).
template <class H>
struct HandlerChannel final : SubscriptionTarget {
    struct Slot {
        uint64_t id;
        H handler;
        CapturedOwner owner;
        bool live;
    };
    std::vector<std::shared_ptr<Slot>> slots;
    uint64_t nextId = 0;
    int dispatching = 0;
    bool holes = false;

    uint64_t Add(H handler) {
        uint64_t id = ++nextId;
        slots.push_back(std::make_shared<Slot>(Slot{id, std::move(handler), CapturedOwner::Current(), true}));
        return id;
    }
    void Unsubscribe(uint64_t id) override {
        for (auto& s : slots) {
            if (s->id == id && s->live) {
                s->live = false;
                holes = true;
                break;
            }
        }
        if (dispatching == 0) Compact();
    }
    bool IsSubscribed(uint64_t id) const override {
        return std::any_of(slots.begin(), slots.end(), [id](auto& s) { return s->id == id && s->live; });
    }
    void Compact() {
        if (!holes) return;
        slots.erase(std::remove_if(slots.begin(), slots.end(), [](auto& s) { return !s->live; }), slots.end());
        holes = false;
    }
    size_t LiveCount() const {
        return static_cast<size_t>(std::count_if(slots.begin(), slots.end(), [](auto& s) { return s->live; }));
    }
};

}  // namespace detail

// The broker of one message type on one bus: both channels, kept apart.
template <class T>
class MessageBroker final : public detail::BrokerBase,
                            public IPublisher<T>,
                            public ISubscriber<T>,
                            public IAsyncPublisher<T>,
                            public IAsyncSubscriber<T> {
public:
    using SyncHandler = typename ISubscriber<T>::Handler;
    using AsyncHandler = typename IAsyncSubscriber<T>::Handler;

    MessageBroker()
        : _sync(std::make_shared<detail::HandlerChannel<SyncHandler>>()),
          _async(std::make_shared<detail::HandlerChannel<AsyncHandler>>()) {}

    void Publish(const T& message) override {
        auto channel = _sync;  // a handler may destroy the bus
        if (channel->slots.empty()) return;
        ++channel->dispatching;
        const size_t n = channel->slots.size();
        for (size_t i = 0; i < n; ++i) {
            auto* slot = channel->slots[i].get();
            if (!slot->live) continue;
            detail::HandlerOwnerScope scope(slot->owner);
            try {
                slot->handler(message);
            } catch (...) {
                detail::LogHandlerFault(std::current_exception());
            }
        }
        if (--channel->dispatching == 0) channel->Compact();
    }

    Task<> PublishAsync(const T& message, CancellationToken token = {}) override {
        auto channel = _async;
        std::vector<std::shared_ptr<typename detail::HandlerChannel<AsyncHandler>::Slot>> live;
        for (auto& s : channel->slots)
            if (s->live) live.push_back(s);
        if (live.empty()) return Task<>::Completed();
        std::vector<Task<>> tasks;
        tasks.reserve(live.size());
        for (auto& slot : live) {
            if (!slot->live) continue;
            detail::HandlerOwnerScope scope(slot->owner);
            tasks.push_back(RunAsyncHandler(slot, message, token));
        }
        return WhenAll(std::move(tasks));
    }

    Subscription Subscribe(SyncHandler handler) override {
        return Subscription(_sync, _sync->Add(std::move(handler)));
    }
    Subscription Subscribe(AsyncHandler handler) override {
        return Subscription(_async, _async->Add(std::move(handler)));
    }
    // Picks the channel by the handler's shape: (const T&) is synchronous,
    // (const T&, CancellationToken) -> Task<> asynchronous.
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, SyncHandler> && !std::is_same_v<std::decay_t<F>, AsyncHandler>)
    [[nodiscard]] Subscription Subscribe(F&& handler) {
        if constexpr (std::is_invocable_v<F&, const T&, CancellationToken>) {
            return Subscribe(AsyncHandler(std::forward<F>(handler)));
        } else {
            static_assert(std::is_invocable_v<F&, const T&>, "a handler takes (const T&)");
            static_assert(!std::is_base_of_v<TaskBase, std::invoke_result_t<F&, const T&>>,
                          "an asynchronous handler takes (const T&, CancellationToken)");
            return Subscribe(SyncHandler(std::forward<F>(handler)));
        }
    }

    size_t SubscriberCount() const { return _sync->LiveCount(); }
    size_t AsyncSubscriberCount() const { return _async->LiveCount(); }

private:
    using AsyncSlot = typename detail::HandlerChannel<AsyncHandler>::Slot;
    // Holds the handler and a copy of the message for as long as the handler's task runs.
    static Task<> RunAsyncHandler(std::shared_ptr<AsyncSlot> slot, T message, CancellationToken token) {
        co_await slot->handler(message, token);
    }

    std::shared_ptr<detail::HandlerChannel<SyncHandler>> _sync;
    std::shared_ptr<detail::HandlerChannel<AsyncHandler>> _async;
};

}  // namespace Engine
