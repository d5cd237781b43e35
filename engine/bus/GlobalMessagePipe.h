#pragma once
#include "bus/MessageBus.h"

namespace Engine {

// The bus reachable from anywhere in the current application: set to the root scope's bus once
// that scope is built. A bus that is the provider clears it when destroyed. Setting a bus needs a
// running application.
class GlobalMessagePipe {
public:
    static void SetProvider(MessageBus* bus);
    static bool IsSet();
    // Throws std::logic_error when no provider is set.
    static MessageBus& Provider();

    template <class T>
    static IPublisher<T>& GetPublisher() {
        return Provider().Publisher<T>();
    }
    template <class T>
    static ISubscriber<T>& GetSubscriber() {
        return Provider().Subscriber<T>();
    }
    template <class T>
    static IAsyncPublisher<T>& GetAsyncPublisher() {
        return Provider().AsyncPublisher<T>();
    }
    template <class T>
    static IAsyncSubscriber<T>& GetAsyncSubscriber() {
        return Provider().AsyncSubscriber<T>();
    }
};

}  // namespace Engine
