#include "core/BlockRecycler.h"

#include <cstdint>

namespace Engine {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRecycle = false;
#else
constexpr bool kRecycle = true;
#endif

constexpr std::size_t kGrain = 32;
constexpr std::size_t kLargest = 4096;  // bigger blocks are rare enough to take from the heap
constexpr std::size_t kClasses = kLargest / kGrain;
constexpr uint32_t kKeptPerClass = 256;

struct FreeBlock {
    FreeBlock* next;
};

struct Shelves {
    FreeBlock* heads[kClasses] = {};
    uint32_t counts[kClasses] = {};
    ~Shelves();
};

thread_local bool t_shelvesGone = false;  // trivially destructible: still readable during thread exit

Shelves::~Shelves() {
    t_shelvesGone = true;
    for (std::size_t c = 0; c < kClasses; ++c)
        while (FreeBlock* b = heads[c]) {
            heads[c] = b->next;
            ::operator delete(b);
        }
}

Shelves* MyShelves() {
    if (t_shelvesGone) return nullptr;
    thread_local Shelves shelves;
    return &shelves;
}

std::size_t ClassOf(std::size_t bytes) { return (bytes + kGrain - 1) / kGrain - 1; }

}  // namespace

void* RecycledAllocate(std::size_t bytes) {
    if (bytes == 0) bytes = 1;
    if (!kRecycle || bytes > kLargest) return ::operator new(bytes);
    const std::size_t c = ClassOf(bytes);
    if (Shelves* s = MyShelves(); s && s->heads[c]) {
        FreeBlock* b = s->heads[c];
        s->heads[c] = b->next;
        --s->counts[c];
        return b;
    }
    // Every block of a class has the class's full size, so it can serve any request of that class.
    return ::operator new((c + 1) * kGrain);
}

void RecycledFree(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    if (bytes == 0) bytes = 1;
    if (!kRecycle || bytes > kLargest) {
        ::operator delete(block);
        return;
    }
    const std::size_t c = ClassOf(bytes);
    Shelves* s = MyShelves();
    if (!s || s->counts[c] >= kKeptPerClass) {
        ::operator delete(block);
        return;
    }
    auto* b = static_cast<FreeBlock*>(block);
    b->next = s->heads[c];
    s->heads[c] = b;
    ++s->counts[c];
}

}  // namespace Engine
