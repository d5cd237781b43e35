#pragma once

namespace Engine {
class Canvas;
}

namespace Engine::UI {

class Panel;
class VisualElement;

// Draws panels through the engine canvas: backgrounds and borders (rounded), background pictures,
// images, text, custom painter content, opacity, transforms about their origin, and clipping.
class UIRenderer {
public:
    // The canvas is in screen pixels (y down); the panel's scale maps panel units onto it.
    static void DrawPanel(Panel& panel, Canvas& canvas);
    // Draws one element and its subtree in the canvas's current coordinates (its parent's space).
    static void DrawElement(VisualElement& element, Canvas& canvas);
};

}  // namespace Engine::UI
