#pragma once
#include "core/Component.h"

namespace Game::Reusable {

// Marks a pooled instance between being handed out and being activated, so the pool does not
// hand it to a second user in that gap.
class PoolSlot : public Engine::Component {
public:
    bool HandedOut() const { return _handedOut; }
    void MarkHandedOut() { _handedOut = true; }
    void OnEnable() override { _handedOut = false; }

private:
    bool _handedOut = false;
};

}  // namespace Game::Reusable
