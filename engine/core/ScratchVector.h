#pragma once
#include <cstddef>
#include <utility>
#include <vector>

namespace Engine {

// A temporary vector that keeps its capacity from one use to the next, so a step that runs every
// frame does not reach the heap once its lists have grown. Each live ScratchVector borrows its own
// buffer from a per-thread shelf, so a nested or re-entered use (an event handler that sends another
// event, an activation that activates more) never shares a buffer with its caller.
template <class T>
class ScratchVector {
public:
    ScratchVector() {
        std::vector<std::vector<T>>* shelf = Shelf();
        if (shelf && !shelf->empty()) {
            _items.swap(shelf->back());
            shelf->pop_back();
        }
    }
    ~ScratchVector() {
        _items.clear();
        std::vector<std::vector<T>>* shelf = Shelf();
        if (shelf && shelf->size() < kShelved && _items.capacity() > 0) {
            if (shelf->capacity() == 0) shelf->reserve(kShelved);
            shelf->emplace_back().swap(_items);
        }
    }
    ScratchVector(const ScratchVector&) = delete;
    ScratchVector& operator=(const ScratchVector&) = delete;

    std::vector<T>& operator*() { return _items; }
    std::vector<T>* operator->() { return &_items; }
    std::vector<T>& get() { return _items; }

private:
    static constexpr size_t kShelved = 32;
    struct Holder {
        std::vector<std::vector<T>> buffers;
        ~Holder() { Gone() = true; }
    };
    // Trivially destructible, so it still reads true while the thread's other objects go: a scratch
    // list destroyed after the shelf (a task frame torn down at exit) just frees its buffer.
    static bool& Gone() {
        thread_local bool gone = false;
        return gone;
    }
    static std::vector<std::vector<T>>* Shelf() {
        if (Gone()) return nullptr;
        thread_local Holder holder;
        return &holder.buffers;
    }
    std::vector<T> _items;
};

}  // namespace Engine
