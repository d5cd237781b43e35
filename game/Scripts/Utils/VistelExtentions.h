#pragma once
#include <string>
#include <vector>

#include "tasks/Task.h"

namespace Engine::UI {
class VisualElement;
}

namespace Utils {

// Style-class switching and the pulse animation of UI elements.
class VistelExtentions {
public:
    // Removes classToRemove, then adds classToAdd (with equal names the class ends up present).
    static void ChangeClasses(Engine::UI::VisualElement* element, const std::string& classToAdd,
                              const std::string& classToRemove);
    // Removes each named class in order; nothing happens without an element or a list.
    static void RemoveClasses(Engine::UI::VisualElement* element, const std::vector<std::string>* classes);
    static void RemoveClasses(Engine::UI::VisualElement* element, const std::vector<std::string>& classes) {
        RemoveClasses(element, &classes);
    }

    // The pulse: the uniform scale goes from its current value to scale with OutBounce, then
    // back to 1 with InBack, each in durationMs of the unscaled UI clock. Fire-and-forget.
    static void ScaleUpDownAnimation(Engine::UI::VisualElement* target, float scale, int durationMs);
    // The same pulse; the flag changes nothing.
    static void ScaleUpDownAnimation(Engine::UI::VisualElement* target, bool isLinear, float scale, int durationMs);
    // The same pulse, completing at the first frame after the way back to 1 has ended. A pulse
    // replaced by a newer animation of the scale ends its step there instead of waiting forever.
    static Engine::Task<void> ScaleUpDownAnimationTask(Engine::UI::VisualElement* target, float scale, int durationMs);
};

}  // namespace Utils
