#pragma once
#include "ui/StyleSheet.h"

namespace Engine::UI {

class Panel;
class VisualElement;

// The cascade: matches the panel's style sheets against dirty elements, applies inline styles and
// inheritance, and starts style transitions where a transitioned property changed.
class StyleResolver {
public:
    // Resolves every dirty element of the panel. Returns true when something that affects layout
    // changed.
    static bool Resolve(Panel& panel);

    // Whether a selector matches an element as the tree stands.
    static bool Matches(const Selector& selector, const VisualElement& element);
};

}  // namespace Engine::UI
