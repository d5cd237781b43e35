#pragma once

namespace Gameplay::UI::InGameView {

// What the tool controller needs of the HUD's swipe hint: hidden while a catch runs.
class ISwipeView {
public:
    virtual ~ISwipeView() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

}  // namespace Gameplay::UI::InGameView
