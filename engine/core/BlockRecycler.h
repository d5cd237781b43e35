#pragma once
#include <cstddef>
#include <new>

namespace Engine {

// Small heap blocks kept for reuse once freed, in lists by size, one set of lists per thread: what
// the frame loop makes and drops every frame (task frames and outcomes, cancellation states) comes
// back from a list instead of the heap. A block may be freed on another thread than the one that
// made it. Sanitizer builds hand every block straight to the heap, so use after free is still caught.
void* RecycledAllocate(std::size_t bytes);
void RecycledFree(void* block, std::size_t bytes) noexcept;

// A standard allocator over the recycled blocks (std::allocate_shared, containers).
template <class T>
struct RecyclingAllocator {
    using value_type = T;
    RecyclingAllocator() noexcept = default;
    template <class U>
    RecyclingAllocator(const RecyclingAllocator<U>&) noexcept {}  // NOLINT: rebinding is implicit
    T* allocate(std::size_t n) { return static_cast<T*>(RecycledAllocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { RecycledFree(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const RecyclingAllocator<U>&) const noexcept { return true; }
};

}  // namespace Engine
