/*
 * Draws each frame in memory and, for a window, uploads the finished pixels to SDL. A frame runs
 * from BeginFrame, which resets the canvas and starts a batch, through the caller's drawing, to a
 * flush that puts the recorded drawing into the image. The window version first matches the image
 * to the renderer's output size, and Present flushes, uploads and shows. Image and canvas must
 * change together, so size changes go through Resize.
 */
#include "render/FrameRenderer.h"

#include <SDL.h>

#include "core/Log.h"

namespace Engine {

OffscreenRenderer::OffscreenRenderer(int width, int height) : _frame(std::max(1, width), std::max(1, height)) {
    _canvas.Retarget(_frame);
}

void OffscreenRenderer::Resize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    // WindowRenderer::BeginFrame calls this every frame, so an unchanged size must leave the
    // pixels and the canvas alone.
    if (width == _frame.Width() && height == _frame.Height()) return;
    _frame.Resize(width, height);
    _canvas.Retarget(_frame);
}

Canvas& OffscreenRenderer::BeginFrame() {
    _canvas.ResetState();
    _canvas.BeginBatch();
    return _canvas;
}

std::unique_ptr<WindowRenderer> WindowRenderer::Open(int width, int height, const std::string& title, int vSyncCount,
                                                     std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start video: ") + SDL_GetError();
        return nullptr;
    }
    // Owned from here on, so every early return below runs the destructor, which releases just
    // what was created so far. _videoStarted is set at once to balance the successful
    // SDL_InitSubSystem.
    std::unique_ptr<WindowRenderer> w(new WindowRenderer(width, height));
    w->_videoStarted = true;
    w->_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (!w->_window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    Uint32 flags = SDL_RENDERER_ACCELERATED | (vSyncCount > 0 ? SDL_RENDERER_PRESENTVSYNC : 0);
    w->_renderer = SDL_CreateRenderer(w->_window, -1, flags);
    // Without a usable accelerated driver, SDL's software renderer still gets the frame on screen.
    if (!w->_renderer) w->_renderer = SDL_CreateRenderer(w->_window, -1, SDL_RENDERER_SOFTWARE);
    if (!w->_renderer) {
        error = std::string("cannot create a renderer: ") + SDL_GetError();
        return nullptr;
    }
    w->_vSync = vSyncCount > 0 ? 1 : 0;
    int ow = width, oh = height;
    SDL_GetRendererOutputSize(w->_renderer, &ow, &oh);
    w->Resize(ow, oh);
    return w;
}

WindowRenderer::~WindowRenderer() {
    // Reverse order of creation: the texture belongs to the renderer and the renderer to the
    // window, and destroying a renderer also frees its textures.
    if (_texture) SDL_DestroyTexture(_texture);
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_window) SDL_DestroyWindow(_window);
    if (_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowRenderer::SetVSync(int vSyncCount) {
    int want = vSyncCount > 0 ? 1 : 0;
    // _vSync starts at -1, which matches neither 0 nor 1. Counts above 1 are treated as 1, so
    // going from 1 to 2 does nothing.
    if (want == _vSync || !_renderer) return;
    _vSync = want;
    SDL_RenderSetVSync(_renderer, want);
}

Canvas& WindowRenderer::BeginFrame() {
    int w = Width(), h = Height();
    if (_renderer && SDL_GetRendererOutputSize(_renderer, &w, &h) == 0) Resize(w, h);
    return OffscreenRenderer::BeginFrame();
}

void WindowRenderer::Present() {
    _canvas.Flush();
    if (!_renderer) return;
    // A streaming texture has a fixed size, so a resized frame needs a new one. If creation fails,
    // _texture stays null and the next Present tries again.
    if (!_texture || _textureWidth != Width() || _textureHeight != Height()) {
        if (_texture) SDL_DestroyTexture(_texture);
        _texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, Width(), Height());
        _textureWidth = Width();
        _textureHeight = Height();
        if (!_texture) {
            Log::Error(std::string("Window: cannot create the frame texture: ") + SDL_GetError());
            return;
        }
    }
    SDL_UpdateTexture(_texture, nullptr, _frame.Pixels(), _frame.Pitch());
    SDL_RenderClear(_renderer);
    // Null rectangles stretch the whole texture over the whole output.
    SDL_RenderCopy(_renderer, _texture, nullptr, nullptr);
    SDL_RenderPresent(_renderer);
}

}  // namespace Engine
