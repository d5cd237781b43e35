#pragma once

namespace Gameplay {

// Tracks the tutorial's steps; one instance for the whole run.
class TutorialController {};

}  // namespace Gameplay
