#include "bus/MessageBus.h"

#include <stdexcept>

#include "bus/GlobalMessagePipe.h"
#include "core/Log.h"

namespace Engine {

namespace {
MessageBus* g_provider = nullptr;
}

namespace detail {

HandlerOwnerScope::HandlerOwnerScope(const CapturedOwner& owner) {
    if (Application* app = Application::CurrentOrNull()) _scope.emplace(*app, owner);
}

void LogHandlerFault(const std::exception_ptr& error) {
    Log::Error("Message handler threw: " + DescribeException(error));
}

}  // namespace detail

MessageBus::~MessageBus() {
    if (g_provider == this) g_provider = nullptr;
}

void GlobalMessagePipe::SetProvider(MessageBus* bus) { g_provider = bus; }

bool GlobalMessagePipe::IsSet() { return g_provider != nullptr; }

MessageBus& GlobalMessagePipe::Provider() {
    if (!g_provider) throw std::logic_error("GlobalMessagePipe: no provider is set (the root scope is not built yet)");
    return *g_provider;
}

}  // namespace Engine
