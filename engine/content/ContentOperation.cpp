/*
 * Holds the state of one content operation and tells its listeners once when it ends. Complete
 * sets the result, then runs the callbacks, then resolves the task; later calls to it do nothing.
 */
#include "content/ContentOperation.h"

#include <algorithm>

namespace Engine {

float ContentOperation::Fraction() const {
    if (Succeeded()) return 1.f;
    if (_kind != Kind::Download) return 0.f;
    uint64_t total = _bytesTotal.load();
    if (total == 0) return 0.f;
    // With 50 of 200 bytes done this gives 0.25.
    double part = static_cast<double>(_bytesDone.load()) / static_cast<double>(total);
    return static_cast<float>(std::clamp(part, 0.0, 1.0));
}

uint64_t ContentOperation::Bytes() const { return _kind == Kind::Download ? _bytesDone.load() : _resultBytes; }

void ContentOperation::OnCompleted(std::function<void(ContentOperation&)> callback) {
    if (_released) return;
    if (_done) {
        callback(*this);
        return;
    }
    _callbacks.push_back(std::move(callback));
}

Task<bool> ContentOperation::WhenDone() {
    if (_done) return Task<bool>::FromResult(Succeeded());
    if (!_completion) _completion = std::make_unique<TaskCompletionSource<bool>>();
    return _completion->GetTask();
}

void ContentOperation::Release() {
    if (_released) return;
    _released = true;
    _cancel = true;
    // The task source stays, so a coroutine awaiting WhenDone still resumes when Complete runs.
    _callbacks.clear();
}

void ContentOperation::Complete(bool succeeded, std::string error, uint64_t bytes) {
    if (_done) return;
    _done = true;
    _succeeded = succeeded;
    _error = std::move(error);
    _resultBytes = bytes;
    // Taken out of the member first, so a callback may call Release or OnCompleted without
    // disturbing this loop.
    auto callbacks = std::move(_callbacks);
    _callbacks.clear();
    for (auto& callback : callbacks) callback(*this);
    if (_completion) _completion->TrySetResult(Succeeded());
}

}  // namespace Engine
