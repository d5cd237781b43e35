#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine::detail {

// A map from 64-bit keys to small values in one flat table (open addressing), so that adding
// and removing entries allocates nothing once the table has grown to the most it has held.
template <class Value>
class FlatKeyTable {
public:
    Value* Find(uint64_t key) {
        if (_slots.empty()) return nullptr;
        for (size_t i = Home(key);; i = (i + 1) & Mask()) {
            Slot& s = _slots[i];
            if (!s.used) return nullptr;
            if (s.key == key) return &s.value;
        }
    }
    const Value* Find(uint64_t key) const { return const_cast<FlatKeyTable*>(this)->Find(key); }

    // The entry of the key, value-initialised when it is new. Adding may move the others.
    Value& FindOrAdd(uint64_t key) {
        if ((_count + 1) * 4 > _slots.size() * 3) Grow();
        for (size_t i = Home(key);; i = (i + 1) & Mask()) {
            Slot& s = _slots[i];
            if (s.used && s.key == key) return s.value;
            if (!s.used) {
                s = Slot{key, Value{}, true};
                ++_count;
                return s.value;
            }
        }
    }

    void Erase(uint64_t key) {
        if (_slots.empty()) return;
        size_t hole = Home(key);
        for (;; hole = (hole + 1) & Mask()) {
            if (!_slots[hole].used) return;
            if (_slots[hole].key == key) break;
        }
        // Later entries of the same run move back into the hole when that keeps them reachable.
        for (size_t j = (hole + 1) & Mask(); _slots[j].used; j = (j + 1) & Mask()) {
            const size_t fromHome = (j - Home(_slots[j].key)) & Mask();
            if (fromHome >= ((j - hole) & Mask())) {
                _slots[hole] = _slots[j];
                hole = j;
            }
        }
        _slots[hole].used = false;
        --_count;
    }

    size_t Size() const { return _count; }

private:
    struct Slot {
        uint64_t key = 0;
        Value value{};
        bool used = false;
    };
    size_t Mask() const { return _slots.size() - 1; }
    // The top bits of a multiplicative hash, which every bit of the key reaches.
    size_t Home(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> _shift); }
    void Grow() {
        std::vector<Slot> old(_slots.empty() ? 64 : _slots.size() * 2);
        old.swap(_slots);
        _shift = 64;
        for (size_t n = _slots.size(); n > 1; n >>= 1) --_shift;
        _count = 0;
        for (const Slot& s : old)
            if (s.used) FindOrAdd(s.key) = s.value;
    }

    std::vector<Slot> _slots;
    size_t _count = 0;
    int _shift = 64;
};

}  // namespace Engine::detail
