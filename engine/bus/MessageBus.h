#pragma once
#include <memory>
#include <typeindex>
#include <unordered_map>

#include "bus/MessageBroker.h"

namespace Engine {

// The brokers of one scope, one per message type, made on first use. Two buses never share
// handlers: a scene's bus is separate from the root's. Main thread only.
class MessageBus {
public:
    MessageBus() = default;
    ~MessageBus();
    MessageBus(const MessageBus&) = delete;
    MessageBus& operator=(const MessageBus&) = delete;

    template <class T>
    MessageBroker<T>& Broker() {
        auto it = _brokers.find(typeid(T));
        if (it == _brokers.end()) it = _brokers.emplace(typeid(T), std::make_unique<MessageBroker<T>>()).first;
        return static_cast<MessageBroker<T>&>(*it->second);
    }
    template <class T>
    bool HasBroker() const {
        return _brokers.count(typeid(T)) != 0;
    }

    template <class T>
    IPublisher<T>& Publisher() {
        return Broker<T>();
    }
    template <class T>
    ISubscriber<T>& Subscriber() {
        return Broker<T>();
    }
    template <class T>
    IAsyncPublisher<T>& AsyncPublisher() {
        return Broker<T>();
    }
    template <class T>
    IAsyncSubscriber<T>& AsyncSubscriber() {
        return Broker<T>();
    }

private:
    std::unordered_map<std::type_index, std::unique_ptr<detail::BrokerBase>> _brokers;
};

}  // namespace Engine
