/*
 * Ends, checks or hands over one handler registration; a token whose id is 0 holds nothing, so
 * disposing it does nothing.
 */
#include "core/Subscription.h"

#include "core/Component.h"

namespace Engine {

Subscription& Subscription::operator=(Subscription&& o) noexcept {
    if (this != &o) {
        Dispose();
        _target = std::move(o._target);
        _id = o._id;
        o._id = 0;
    }
    return *this;
}

void Subscription::Dispose() {
    if (_id == 0) return;
    uint64_t id = _id;
    // Cleared before the call, so a Dispose reached again from within Unsubscribe returns at once.
    _id = 0;
    if (auto target = _target.lock()) target->Unsubscribe(id);
    _target.reset();
}

bool Subscription::IsActive() const {
    if (_id == 0) return false;
    auto target = _target.lock();
    return target && target->IsSubscribed(_id);
}

void Subscription::OwnedBy(Component& owner) && { owner.Own(std::move(*this)); }

void Subscription::Forget() && {
    _id = 0;
    _target.reset();
}

}  // namespace Engine
