#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tasks/Task.h"

namespace Engine {

// The handle of one content operation (a download size query, a cache clearing, a download).
// The work runs on a worker thread; its completion is observed on the main thread, in the
// frame, so IsDone, the callbacks and the task all change there.
class ContentOperation {
public:
    enum class Kind { DownloadSize, ClearCache, Download };
    ContentOperation(Kind kind, std::string key) : _kind(kind), _key(std::move(key)) {}
    ContentOperation(const ContentOperation&) = delete;
    ContentOperation& operator=(const ContentOperation&) = delete;

    Kind GetKind() const { return _kind; }
    const std::string& Key() const { return _key; }

    bool IsDone() const { return _done; }
    bool Succeeded() const { return _done && _succeeded; }
    const std::string& Error() const { return _error; }

    // A download: the part of its bytes that has arrived, 0..1 (1 once it succeeded, and for a
    // download with nothing to fetch). Other operations: 0 until they succeed, then 1.
    float Fraction() const;
    // A size query: the bytes a download would fetch. A download: the bytes fetched so far.
    uint64_t Bytes() const;
    // A download: the bytes it has to fetch (known once it has read the catalog).
    uint64_t TotalBytes() const { return _bytesTotal.load(); }

    // Runs on the main thread when the operation completes; at once if it already has.
    void OnCompleted(std::function<void(ContentOperation&)> callback);
    // Completes with Succeeded() (the failure is in Error()).
    Task<bool> WhenDone();

    // Gives the handle up. Work still running is canceled and fails; no callback runs later.
    void Release();
    bool IsReleased() const { return _released; }

private:
    friend class ContentService;
    void Complete(bool succeeded, std::string error, uint64_t bytes);

    Kind _kind;
    std::string _key;
    bool _done = false;
    bool _succeeded = false;
    bool _released = false;
    std::string _error;
    uint64_t _resultBytes = 0;
    std::vector<std::function<void(ContentOperation&)>> _callbacks;
    std::unique_ptr<TaskCompletionSource<bool>> _completion;
    // Written by the worker thread.
    std::atomic<uint64_t> _bytesDone{0};
    std::atomic<uint64_t> _bytesTotal{0};
    std::atomic<bool> _cancel{false};
};

}  // namespace Engine
