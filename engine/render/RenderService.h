#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Application.h"
#include "core/BlockRecycler.h"
#include "core/Event.h"
#include "render/Canvas.h"
#include "render/FrameRenderer.h"

struct SDL_Window;

namespace Engine {

class Camera;
class Renderer;
class Light2D;
class IParticleEmitter;
class TextCache;

// Draws the frame. In the Render phase: every enabled camera in depth order (its renderers culled by
// layer and view, sorted by sorting layer, order in layer, then z), then overlayDraw (the UI) on top
// of the screen, then the window shows it. Particle effects advance in the Animation phase (order 100)
// whether or not anything is drawn. Headless, frames are drawn only while the application wants
// rendering (a screenshot sets it).
class RenderService : public Service {
public:
    explicit RenderService(Application& app);
    ~RenderService() override;

    // Window mode only: opens a resizable window (headless: does nothing, returns false). A windowed
    // application that never calls it gets one from its config at the first rendered frame.
    bool OpenWindow(int width, int height, const std::string& title);
    void CloseWindow();
    bool HasWindow() const;
    SDL_Window* Window() const;

    // Pixel size of the screen: the window's drawable size, or the off-screen frame.
    int ScreenWidth() const;
    int ScreenHeight() const;
    // Headless: sets the off-screen frame size (a window follows its own size).
    void SetScreenSize(int width, int height);
    Event<int, int> screenResized;

    // Called after the cameras with the screen canvas (pixels, y down). The UI draws here; unlit.
    Event<Canvas&> overlayDraw;

    // Draws one frame now (the Render phase calls this).
    void RenderFrame();
    const Image& LastFrame() const { return _backend->Frame(); }
    uint64_t FramesRendered() const { return _framesRendered; }

    // Writes a PNG of frame `frame` (1-based: the frame after which `frame` frames have run, the same
    // count as --frames) or, with -1, of the last frame when Finish() runs (headless, that frame is
    // drawn then, from the state the last frame left). Headless, a numbered shot turns rendering on
    // for its frame only. Several requests may be pending.
    void RequestScreenshot(const std::string& path, int64_t frame = -1);
    // Writes what is still pending (the last-frame shots); false when a shot failed or its frame was
    // never reached. Safe to call more than once; shutdown calls it too.
    bool Finish();
    bool ScreenshotsPending() const { return !_shots.empty(); }

    // Registries the components keep.
    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);
    void AddRenderer(Renderer* renderer);
    void RemoveRenderer(Renderer* renderer);
    void AddLight(Light2D* light);
    void RemoveLight(Light2D* light);
    void AddEmitter(IParticleEmitter* emitter);
    void RemoveEmitter(IParticleEmitter* emitter);
    // An added emitter that went idle has work again (a no-op for one that is not added).
    void WakeEmitter(IParticleEmitter* emitter);

    const std::vector<Camera*>& Cameras() const { return _cameras; }
    Camera* MainCamera() const;
    // The last enabled global light, or null.
    Light2D* GlobalLight() const { return _lights.empty() ? nullptr : _lights.back(); }
    // rgb = colour * intensity of the global light (white without one).
    Color GlobalLightColor() const;
    size_t RendererCount() const { return _renderers.size(); }

    // Renderers the camera would draw this frame, in draw order (tests and tools).
    std::vector<Renderer*> VisibleRenderers(const Camera& camera);
    // Draws one camera into the canvas (its target or the screen is the caller's choice).
    void RenderCamera(Camera& camera, Canvas& canvas, int targetWidth, int targetHeight);

private:
    void SimulateParticles();
    void OnRenderPhase();
    bool FrameWanted(int64_t frameNumber) const;
    void WriteDueShots(int64_t frameNumber);
    void EnsureWindow();

    Application& _app;
    TextCache& _text;  // the application's: made before this service, so it ends after it
    std::unique_ptr<OffscreenRenderer> _backend;
    WindowRenderer* _window = nullptr;
    bool _windowTried = false;
    std::vector<Camera*> _cameras;
    std::vector<Renderer*> _renderers;
    std::vector<Light2D*> _lights;
    // Emitters are simulated in the order they were added (their random draws depend on it);
    // only those with work are listed, each under the serial it was added with.
    struct ListedEmitter {
        uint64_t serial;
        IParticleEmitter* emitter;  // null: removed or idle, compacted after the frame's pass
    };
    // Every added emitter. Pooled effects come and go with each hit: the entries reuse freed blocks.
    std::unordered_map<IParticleEmitter*, uint64_t, std::hash<IParticleEmitter*>, std::equal_to<>,
                       RecyclingAllocator<std::pair<IParticleEmitter* const, uint64_t>>>
        _emitterSerials;
    std::vector<ListedEmitter> _emitters;
    uint64_t _lastEmitterSerial = 0;
    size_t _simulating = SIZE_MAX;  // the slot being simulated, during the pass
    uint64_t _nextSerial = 0;
    struct Shot {
        std::string path;
        int64_t frame;
    };
    std::vector<Shot> _shots;
    bool _shotFailed = false;
    bool _renderWantedByShots = false;
    uint64_t _framesRendered = 0;
    Subscription _renderHook, _particleHook;
    Subscription _shutdownListener;
    int _lastWidth = 0, _lastHeight = 0;
    Image _scratchTarget;
    std::unique_ptr<SoftwareCanvas> _textureCanvas;
};

}  // namespace Engine
