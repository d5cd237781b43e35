#pragma once
#include <memory>
#include <string>

#include "serialization/ReadState.h"

namespace Engine {

// A field that points at a record by id. Read with a RecordResolver (the record database)
// it resolves to the one shared record; without one it keeps only the id until Resolve.
template <class T>
class RecordRef {
public:
    RecordRef() = default;
    RecordRef(std::string id, const std::shared_ptr<T>& target) : _id(std::move(id)), _target(target) {}

    const std::string& Id() const { return _id; }
    bool IsSet() const { return !_id.empty(); }
    bool IsResolved() const { return !_target.expired(); }

    T* Get() const { return _target.lock().get(); }
    std::shared_ptr<T> Lock() const { return _target.lock(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    // Returns false when the id is unknown or names a record of another kind.
    bool Resolve(const RecordResolver& resolver) {
        auto typed = std::dynamic_pointer_cast<T>(resolver.FindRecord(_id));
        _target = typed;
        return typed != nullptr;
    }
    void Assign(std::string id, const std::shared_ptr<T>& target) {
        _id = std::move(id);
        _target = target;
    }
    void Reset() {
        _id.clear();
        _target.reset();
    }

private:
    std::string _id;
    std::weak_ptr<T> _target;  // the database owns records; references between them may form cycles
};

}  // namespace Engine
