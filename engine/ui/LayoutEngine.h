#pragma once
#include <memory>
#include <vector>

#include "render/Canvas.h"

namespace Engine::UI {

class VisualElement;

// Flexbox over resolved styles: direction, wrap, grow, shrink, basis, justify, align, margins
// (auto too), padding, borders, min and max sizes, relative and absolute positioning. Sizes are
// border boxes; percentages resolve against the parent's content box (the padding box for
// absolute elements). Elements with display none get an empty rectangle.
class LayoutEngine {
public:
    struct Change {
        std::shared_ptr<VisualElement> element;
        RectF oldRect;
    };
    // Lays root out at exactly width x height, placing it at (0, 0). Elements whose rectangle
    // changed are appended to changes.
    static void Run(VisualElement& root, float width, float height, std::vector<Change>& changes);
};

}  // namespace Engine::UI
