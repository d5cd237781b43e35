#pragma once

namespace Engine::Screen {

// Pixel size of the screen of the current application (the window, or the off-screen frame headless).
int Width();
int Height();

}  // namespace Engine::Screen
