#pragma once
#include <functional>

#include "core/Subscription.h"
#include "tasks/Task.h"

namespace Engine {

// The synchronous channel of a message type: Publish calls every synchronous handler before
// it returns. It never reaches asynchronous handlers.
template <class T>
class IPublisher {
public:
    virtual ~IPublisher() = default;
    virtual void Publish(const T& message) = 0;
};

template <class T>
class ISubscriber {
public:
    using Handler = std::function<void(const T&)>;
    virtual ~ISubscriber() = default;
    [[nodiscard]] virtual Subscription Subscribe(Handler handler) = 0;
};

// The asynchronous channel: PublishAsync starts every asynchronous handler and completes when
// all their tasks have (at once when nobody listens). It never reaches synchronous handlers.
// Inside a coroutine, build a message with destructible members in its own statement before
// `co_await PublishAsync(message)` (g++ 12 destroys such temporaries twice; see Task.h).
template <class T>
class IAsyncPublisher {
public:
    virtual ~IAsyncPublisher() = default;
    virtual Task<> PublishAsync(const T& message, CancellationToken token = {}) = 0;
};

template <class T>
class IAsyncSubscriber {
public:
    // The message stays alive until the handler's task ends, so a reference parameter is safe.
    using Handler = std::function<Task<>(const T&, CancellationToken)>;
    virtual ~IAsyncSubscriber() = default;
    [[nodiscard]] virtual Subscription Subscribe(Handler handler) = 0;
};

}  // namespace Engine
