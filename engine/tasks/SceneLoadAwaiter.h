#pragma once
#include <memory>
#include <stdexcept>
#include <string>

#include "core/SceneManager.h"
#include "tasks/Awaitables.h"

namespace Engine {

// Thrown by awaiting a scene load that failed; what() is the load's failure message.
class SceneLoadFailed : public std::runtime_error {
public:
    SceneLoadFailed(std::string key, const std::string& message) : std::runtime_error(message), _key(std::move(key)) {}
    const std::string& Key() const { return _key; }

private:
    std::string _key;
};

namespace detail {

struct SceneLoadAwaiter : WaitNode {
    // The operation keeps its callbacks; the relay lets a destroyed wait drop out of them.
    struct Relay {
        SceneLoadAwaiter* node = nullptr;
    };
    SceneLoadAwaiter(std::shared_ptr<SceneLoadOperation> o, CancellationToken t) : op(std::move(o)), token(std::move(t)) {}
    ~SceneLoadAwaiter() { Detach(); }
    bool await_ready() {
        if (!op) throw std::logic_error("awaiting a null scene load");
        canceled = token.IsCancellationRequested();
        return canceled || op->IsDone();
    }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        PromiseBase& p = PromiseOf(h);
        TaskScheduler* scheduler = &SchedulerOf(p);
        relay = std::make_shared<Relay>();
        relay->node = this;
        op->OnCompleted([r = relay, scheduler] {
            if (SceneLoadAwaiter* n = r->node) {
                r->node = nullptr;
                scheduler->AddReady(*n);
            }
        });
        Bind(p, token);
    }
    void Detach() override {
        if (relay) relay->node = nullptr;
        Unlink();
    }
    Scene* await_resume() {
        Finish();
        if (!op->Succeeded()) throw SceneLoadFailed(op->Key(), op->Error());
        return op->GetScene();
    }

    std::shared_ptr<SceneLoadOperation> op;
    CancellationToken token;
    std::shared_ptr<Relay> relay;
};

}  // namespace detail

// `co_await app.Scenes().LoadScene(...)` yields the loaded scene, continuing in the FrameTasks
// phase of the frame the load completed in (at once if it already had); a failed load
// throws SceneLoadFailed.
inline detail::SceneLoadAwaiter operator co_await(const std::shared_ptr<SceneLoadOperation>& op) {
    return detail::SceneLoadAwaiter(op, {});
}
inline detail::SceneLoadAwaiter WaitForLoad(std::shared_ptr<SceneLoadOperation> op, CancellationToken token = {}) {
    return detail::SceneLoadAwaiter(std::move(op), std::move(token));
}

}  // namespace Engine
