#pragma once
#include "ui/VisualElement.h"

// A container that keeps its content box at RatioWidth:RatioHeight by padding itself evenly on
// the two sides that are too long. Placed by markup ("width", "height"); no code refers to it.
class AspectRatioElement : public Engine::UI::VisualElement {
public:
    AspectRatioElement();

    int RatioWidth() const { return _ratioWidth; }
    void SetRatioWidth(int value);
    int RatioHeight() const { return _ratioHeight; }
    void SetRatioHeight(int value);

private:
    void UpdateAspect();

    int _ratioWidth = 16;
    int _ratioHeight = 9;
};
