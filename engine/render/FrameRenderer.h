#pragma once
#include <memory>
#include <string>

#include "render/Image.h"
#include "render/SoftwareCanvas.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace Engine {

// The off-screen back end: frames are drawn into an RGBA image that needs no display (headless runs,
// screenshots). The window back end below draws the same way and then shows the image.
class OffscreenRenderer {
public:
    OffscreenRenderer(int width, int height);
    virtual ~OffscreenRenderer() = default;
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    virtual bool IsWindow() const { return false; }
    int Width() const { return _frame.Width(); }
    int Height() const { return _frame.Height(); }
    void Resize(int width, int height);

    // Readies the frame (a window picks up its current size) and returns the canvas over it; what is
    // drawn is recorded and lands in the frame at EndFrame.
    virtual Canvas& BeginFrame();
    void EndFrame() { _canvas.Flush(); }
    // Shows the frame (nothing off-screen).
    virtual void Present() {}

    Image& Frame() { return _frame; }
    const Image& Frame() const { return _frame; }
    SoftwareCanvas& FrameCanvas() { return _canvas; }

protected:
    Image _frame;
    SoftwareCanvas _canvas{_frame};
};

// The window back end: an SDL window and renderer; each frame goes up as a streaming texture.
class WindowRenderer : public OffscreenRenderer {
public:
    // Null (with error filled) when the video system or the window cannot start.
    static std::unique_ptr<WindowRenderer> Open(int width, int height, const std::string& title, int vSyncCount,
                                                std::string& error);
    ~WindowRenderer() override;

    bool IsWindow() const override { return true; }
    Canvas& BeginFrame() override;
    void Present() override;
    void SetVSync(int vSyncCount);
    SDL_Window* Window() const { return _window; }

private:
    WindowRenderer(int width, int height) : OffscreenRenderer(width, height) {}
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    SDL_Texture* _texture = nullptr;
    int _textureWidth = 0, _textureHeight = 0;
    int _vSync = -1;
    bool _videoStarted = false;
};

}  // namespace Engine
