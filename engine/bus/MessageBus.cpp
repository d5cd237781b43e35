/*
 * Keeps the pointer to the application's provider bus in an application service, and gives message
 * brokers their owner scope and fault logging. Look-ups go through CurrentProvider, which yields
 * null when there is no application or no service yet, so callers need no checks of their own.
 */
#include "bus/MessageBus.h"

#include <stdexcept>

#include "bus/GlobalMessagePipe.h"
#include "core/Log.h"

namespace Engine {

namespace {
// The application holds the provider, so a run's bus is never reached from the next run.
struct GlobalPipeProvider : Service {
    explicit GlobalPipeProvider(Application&) {}
    // Not owned. The bus's destructor sets it back to null.
    MessageBus* bus = nullptr;
};

MessageBus* CurrentProvider() {
    Application* app = Application::CurrentOrNull();
    const GlobalPipeProvider* provider = app ? app->FindService<GlobalPipeProvider>() : nullptr;
    return provider ? provider->bus : nullptr;
}
}  // namespace

namespace detail {

// With no current application _scope stays empty, and the handler runs without entering an owner
// scope.
HandlerOwnerScope::HandlerOwnerScope(const CapturedOwner& owner) {
    if (Application* app = Application::CurrentOrNull()) _scope.emplace(*app, owner);
}

void LogHandlerFault(const std::exception_ptr& error) {
    Log::Error("Message handler threw: " + DescribeException(error));
}

}  // namespace detail

// Compares first, so destroying a scene's bus leaves another bus in place as provider.
MessageBus::~MessageBus() {
    if (CurrentProvider() == this) Application::Current().FindService<GlobalPipeProvider>()->bus = nullptr;
}

void GlobalMessagePipe::SetProvider(MessageBus* bus) {
    if (bus) {
        Application::Current().GetService<GlobalPipeProvider>().bus = bus;
    } else if (Application* app = Application::CurrentOrNull()) {
        if (GlobalPipeProvider* provider = app->FindService<GlobalPipeProvider>()) provider->bus = nullptr;
    }
}

bool GlobalMessagePipe::IsSet() { return CurrentProvider() != nullptr; }

MessageBus& GlobalMessagePipe::Provider() {
    MessageBus* bus = CurrentProvider();
    if (!bus) throw std::logic_error("GlobalMessagePipe: no provider is set (the root scope is not built yet)");
    return *bus;
}

}  // namespace Engine
