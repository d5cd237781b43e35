#pragma once

namespace Gameplay::Messages {

// The background starts or stops scrolling to the next section.
struct MovementMessage {
    explicit MovementMessage(bool isMoving) : IsMoving(isMoving) {}
    bool IsMoving;
};

}  // namespace Gameplay::Messages
