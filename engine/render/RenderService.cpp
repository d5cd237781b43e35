/*
 * Keeps the lists of registered cameras, renderers, lights and particle emitters, simulates the
 * particles, draws what each camera sees and saves screenshots. Two phase hooks drive it:
 * SimulateParticles in the Animation phase, and OnRenderPhase in the Render phase, which leads
 * through RenderFrame to RenderCamera. Drawing to the screen goes through one backend, off-screen
 * or window, that can be swapped at run time. The lists hold plain pointers, so a component must
 * be removed before it dies.
 */
#include "render/RenderService.h"

#include <SDL.h>

#include <algorithm>

#include "content/ComponentRegistry.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "render/Camera.h"
#include "render/EffectGraph.h"
#include "render/Light2D.h"
#include "render/ParticleEmitter.h"
#include "render/ParticleSystem.h"
#include "render/RenderTexture.h"
#include "render/Renderer.h"
#include "render/ShapeRenderer.h"
#include "render/TextCache.h"
#include "render/TextRenderer.h"

namespace Engine {

// Here, because every program that draws links this file.
ENGINE_REGISTER_COMPONENT(Camera, "Camera");
ENGINE_REGISTER_COMPONENT(ShapeRenderer, "ShapeRenderer");
ENGINE_REGISTER_COMPONENT(TextRenderer, "TextRenderer");
ENGINE_REGISTER_COMPONENT(ParticleSystem, "ParticleSystem");
ENGINE_REGISTER_COMPONENT(EffectGraph, "EffectGraph");
ENGINE_REGISTER_COMPONENT(Light2D, "Light2D");

namespace {
constexpr int kParticleHookOrder = 100;

template <class T>
void Erase(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}
}  // namespace

// Starts off-screen; a window, if the application may have one, is opened by the first RenderFrame
// or by OpenWindow. Each new backend brings its own canvas, so the text cache has to be set again
// whenever one is created.
RenderService::RenderService(Application& app) : _app(app), _text(app.GetService<TextCache>()) {
    _backend = std::make_unique<OffscreenRenderer>(app.Config().windowWidth, app.Config().windowHeight);
    _backend->FrameCanvas().SetTextCache(&_text);
    _lastWidth = _backend->Width();
    _lastHeight = _backend->Height();
    _renderHook = app.AddHook(FramePhase::Render, [this] { OnRenderPhase(); });
    _particleHook = app.AddHook(FramePhase::Animation, [this] { SimulateParticles(); }, kParticleHookOrder);
    _shutdownListener = app.shuttingDown.Add([this] { Finish(); });
}

// Finish may still draw and save, so it runs while the backend is alive. _window points at the
// object _backend owns and is cleared before that is destroyed.
RenderService::~RenderService() {
    Finish();
    _renderHook.Dispose();
    _particleHook.Dispose();
    _shutdownListener.Dispose();
    _window = nullptr;
    _backend.reset();
}

// ---- window ----

bool RenderService::OpenWindow(int width, int height, const std::string& title) {
    if (_app.Headless()) return false;
    // Set before the attempt, so that EnsureWindow does not retry a failed window, or reopen a
    // closed one, on the next frame.
    _windowTried = true;
    if (_window) {
        SDL_SetWindowTitle(_window->Window(), title.c_str());
        SDL_SetWindowSize(_window->Window(), width, height);
        return true;
    }
    std::string error;
    auto window = WindowRenderer::Open(width, height, title, _app.VSyncCount(), error);
    if (!window) {
        Log::Error("Render: " + error + "; drawing off-screen instead");
        return false;
    }
    _window = window.get();
    _backend = std::move(window);
    _backend->FrameCanvas().SetTextCache(&_text);
    return true;
}

void RenderService::CloseWindow() {
    if (!_window) return;
    int w = _backend->Width(), h = _backend->Height();
    _window = nullptr;
    _backend = std::make_unique<OffscreenRenderer>(w, h);
    _backend->FrameCanvas().SetTextCache(&_text);
}

bool RenderService::HasWindow() const { return _window != nullptr; }

SDL_Window* RenderService::Window() const { return _window ? _window->Window() : nullptr; }

int RenderService::ScreenWidth() const { return _backend->Width(); }

int RenderService::ScreenHeight() const { return _backend->Height(); }

void RenderService::SetScreenSize(int width, int height) {
    if (_window) return;
    _backend->Resize(width, height);
    if (_backend->Width() != _lastWidth || _backend->Height() != _lastHeight) {
        _lastWidth = _backend->Width();
        _lastHeight = _backend->Height();
        screenResized.Invoke(_lastWidth, _lastHeight);
    }
}

void RenderService::EnsureWindow() {
    if (_app.Headless() || _window || _windowTried) return;
    const ApplicationConfig& c = _app.Config();
    OpenWindow(c.windowWidth, c.windowHeight, c.title);
}

// ---- registries ----

void RenderService::AddCamera(Camera* camera) {
    if (std::find(_cameras.begin(), _cameras.end(), camera) == _cameras.end()) _cameras.push_back(camera);
}

void RenderService::RemoveCamera(Camera* camera) { Erase(_cameras, camera); }

void RenderService::AddRenderer(Renderer* renderer) {
    if (std::find(_renderers.begin(), _renderers.end(), renderer) != _renderers.end()) return;
    // A fresh serial for each registration makes a renderer that was removed and added again draw
    // after its equals in VisibleRenderers.
    renderer->_enableSerial = ++_nextSerial;
    _renderers.push_back(renderer);
}

// Fills the gap with the last renderer instead of shifting the rest. The list order is free, since
// drawing order comes from the sort and the serials.
void RenderService::RemoveRenderer(Renderer* renderer) {
    auto it = std::find(_renderers.begin(), _renderers.end(), renderer);
    if (it == _renderers.end()) return;
    *it = _renderers.back();
    _renderers.pop_back();
}

// Erasing first moves a light that is added again to the end, which GlobalLightColor reads first.
void RenderService::AddLight(Light2D* light) {
    Erase(_lights, light);
    _lights.push_back(light);
}

void RenderService::RemoveLight(Light2D* light) { Erase(_lights, light); }

void RenderService::AddEmitter(IParticleEmitter* emitter) {
    // The serial fixes the emitter's place in the simulation order while it is registered, and
    // adding a known one keeps it. After a removal the next add gets a new serial, at the end.
    if (_emitterSerials.try_emplace(emitter, _lastEmitterSerial + 1).second) ++_lastEmitterSerial;
    WakeEmitter(emitter);
}

void RenderService::RemoveEmitter(IParticleEmitter* emitter) {
    auto known = _emitterSerials.find(emitter);
    if (known == _emitterSerials.end()) return;
    const uint64_t serial = known->second;
    _emitterSerials.erase(known);
    auto slot = std::lower_bound(_emitters.begin(), _emitters.end(), serial,
                                 [](const ListedEmitter& e, uint64_t s) { return e.serial < s; });
    // Simulation may be walking the list: leave a hole it skips and compacts.
    if (slot != _emitters.end() && slot->serial == serial) slot->emitter = nullptr;
}

void RenderService::WakeEmitter(IParticleEmitter* emitter) {
    auto known = _emitterSerials.find(emitter);
    if (known == _emitterSerials.end()) return;
    const uint64_t serial = known->second;
    auto slot = std::lower_bound(_emitters.begin(), _emitters.end(), serial,
                                 [](const ListedEmitter& e, uint64_t s) { return e.serial < s; });
    if (slot != _emitters.end() && slot->serial == serial) {
        slot->emitter = emitter;
        return;
    }
    const size_t at = static_cast<size_t>(slot - _emitters.begin());
    // Inserting at 2 while entry 5 is being simulated moves that one to 6, so the index moves with
    // it; otherwise SimulateParticles would look at the wrong slot and run the same entry twice.
    _emitters.insert(slot, ListedEmitter{serial, emitter});
    // Woken ahead of the pass it runs this frame, as it would have in its place; behind, it waits.
    if (_simulating != SIZE_MAX && at <= _simulating) ++_simulating;
}

// A camera tagged MainCamera wins even if it draws to a texture; without one, the choice is among
// cameras that draw to the screen. The lowest depth wins, the earlier added on equal depth, and
// null means no camera fits.
Camera* RenderService::MainCamera() const {
    Camera* tagged = nullptr;
    Camera* screen = nullptr;
    for (Camera* c : _cameras) {
        if (!c->IsActiveAndEnabled()) continue;
        if (c->gameObject().Tag() == "MainCamera" && (!tagged || c->depth < tagged->depth)) tagged = c;
        if (!c->TargetTexture() && !c->TargetLost() && (!screen || c->depth < screen->depth)) screen = c;
    }
    return tagged ? tagged : screen;
}

// Takes the most recently added enabled light alone; lights are not summed. Intensity 0.5 on (1,
// 0.8, 0.6) gives (0.5, 0.4, 0.3), a negative one gives black, and no light gives white.
Color RenderService::GlobalLightColor() const {
    for (auto it = _lights.rbegin(); it != _lights.rend(); ++it) {
        Light2D* l = *it;
        if (!l->IsActiveAndEnabled()) continue;
        float k = std::max(0.f, l->intensity);
        return {l->color.r * k, l->color.g * k, l->color.b * k, 1.f};
    }
    return Color::White();
}

// ---- particles ----

void RenderService::SimulateParticles() {
    float scaled = _app.Time().deltaTime, unscaled = _app.Time().unscaledDeltaTime;
    // The index is a member so that WakeEmitter can shift it, and the size is read afresh each
    // round, so an emitter added during the pass still runs in it.
    for (_simulating = 0; _simulating < _emitters.size(); ++_simulating) {
        IParticleEmitter* e = _emitters[_simulating].emitter;
        if (!e) continue;
        try {
            e->Simulate(e->UsesUnscaledTime() ? unscaled : scaled);
        } catch (const std::exception& ex) {
            Log::Error(std::string("Particles: ") + ex.what());
        }
        // Looked up again because Simulate may have grown the list. If the slot no longer holds e,
        // the emitter was removed during its own step and must not be touched, not even to ask
        // Idle.
        ListedEmitter& slot = _emitters[_simulating];
        if (slot.emitter == e && e->Idle()) slot.emitter = nullptr;
    }
    _simulating = SIZE_MAX;
    // Holes go only after the walk, and remove_if keeps the serial order that the binary searches
    // need. An idle emitter keeps its serial, so WakeEmitter can put it back in its place.
    auto gone = [](const ListedEmitter& e) { return !e.emitter; };
    _emitters.erase(std::remove_if(_emitters.begin(), _emitters.end(), gone), _emitters.end());
}

// ---- drawing ----

std::vector<Renderer*> RenderService::VisibleRenderers(const Camera& camera) {
    int w = camera.PixelWidth(), h = camera.PixelHeight();
    ViewProjection view = camera.Projection(w, h);
    struct Entry {
        Renderer* r;
        float z;
    };
    std::vector<Entry> list;
    list.reserve(_renderers.size());
    const RectF& vp = view.viewport;
    for (Renderer* r : _renderers) {
        if (!r->IsActiveAndEnabled()) continue;
        if (camera.CullsLayer(r->gameObject().Layer())) continue;
        float z = r->SortDepth();
        Vector2 min, max;
        if (r->WorldBounds(min, max)) {
            float zr = r->transform().Position().z;
            if (view.ScaleAt(zr) <= 0.f) continue;
            if (!view.orthographic && zr - view.position.z > view.farClip) continue;
            Transform2D m = view.WorldToCanvasAt(zr);
            // All four corners are mapped because the view may turn the box; the upright box
            // around them is what gets tested. The test leaves one unit of slack: a box ending 0.5
            // left of the viewport stays, one ending 2 left of it is dropped.
            Vector2 c[4] = {m.Apply(min), m.Apply({max.x, min.y}), m.Apply(max), m.Apply({min.x, max.y})};
            float x0 = c[0].x, x1 = x0, y0 = c[0].y, y1 = y0;
            for (auto& p : c) {
                x0 = std::min(x0, p.x);
                x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y);
                y1 = std::max(y1, p.y);
            }
            if (x1 < vp.x - 1.f || y1 < vp.y - 1.f || x0 > vp.Right() + 1.f || y0 > vp.Bottom() + 1.f) continue;
        }
        list.push_back({r, z});
    }
    // Within a layer and order, larger z draws first, so nearer things cover farther ones. Listed
    // renderers have different serials, so ties come out the same every frame though std::sort is
    // not stable.
    std::sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
        if (a.r->sortingLayer != b.r->sortingLayer) return a.r->sortingLayer < b.r->sortingLayer;
        if (a.r->sortingOrder != b.r->sortingOrder) return a.r->sortingOrder < b.r->sortingOrder;
        if (a.z != b.z) return a.z > b.z;
        return a.r->EnableSerial() < b.r->EnableSerial();
    });
    std::vector<Renderer*> out;
    out.reserve(list.size());
    for (auto& e : list) out.push_back(e.r);
    return out;
}

void RenderService::RenderCamera(Camera& camera, Canvas& canvas, int targetWidth, int targetHeight) {
    ViewProjection view = camera.Projection(targetWidth, targetHeight);
    // Set before the clear and held until the method ends, so a camera with a partial viewport
    // leaves the rest of the canvas alone.
    ScopedClip clip(canvas, view.viewport);
    if (camera.clearFlags == CameraClearFlags::SolidColor) canvas.Clear(camera.backgroundColor);
    RenderContext ctx{canvas, camera, view, GlobalLightColor()};
    for (Renderer* r : VisibleRenderers(camera)) {
        try {
            r->Render(ctx);
        } catch (const std::exception& e) {
            Log::Error(r->TypeName() + ".Render on \"" + r->gameObject().Name() + "\": " + e.what());
        }
    }
}

void RenderService::RenderFrame() {
    EnsureWindow();
    if (_window) _window->SetVSync(_app.VSyncCount());
    Canvas& frame = _backend->BeginFrame();
    if (_backend->Width() != _lastWidth || _backend->Height() != _lastHeight) {
        _lastWidth = _backend->Width();
        _lastHeight = _backend->Height();
        screenResized.Invoke(_lastWidth, _lastHeight);
    }
    std::vector<Camera*> cameras;
    for (Camera* c : _cameras)
        if (c->IsActiveAndEnabled() && !c->TargetLost()) cameras.push_back(c);
    // Lower depth draws first; the stable sort keeps equal ones in the order they were added.
    std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    // What the first screen camera does not clear (the bars beside a narrowed viewport, or all of
    // it) starts black, never as the last frame left it.
    bool screenCleared = false;
    for (Camera* c : cameras) {
        if (c->TargetTexture()) continue;
        RectF vp = c->Projection(_backend->Width(), _backend->Height()).viewport;
        // On an 800 by 600 frame, a viewport from x 100 to 700 does not cover, so the whole frame
        // is blackened first. Later screen cameras draw on top of this one, so only the first is
        // checked.
        bool covers = vp.x <= 0.5f && vp.y <= 0.5f && vp.Right() >= _backend->Width() - 0.5f &&
                      vp.Bottom() >= _backend->Height() - 0.5f;
        if (c->clearFlags != CameraClearFlags::SolidColor || !covers) frame.Clear(Color::Black());
        screenCleared = true;
        break;
    }
    for (Camera* c : cameras) {
        if (RenderTexture* target = c->TargetTexture()) {
            target->Create();
            if (!_textureCanvas)
                _textureCanvas = std::make_unique<SoftwareCanvas>(target->GetImage(), &_text);
            else
                _textureCanvas->Retarget(target->GetImage());
            _textureCanvas->BeginBatch();
            RenderCamera(*c, *_textureCanvas, target->Width(), target->Height());
            _textureCanvas->Flush();
            target->MarkRendered();
        } else {
            RenderCamera(*c, frame, _backend->Width(), _backend->Height());
        }
    }
    if (!screenCleared) frame.Clear(Color::Black());
    // Lets go of the last camera's image, which need not live until the next frame.
    if (_textureCanvas) _textureCanvas->Retarget(_scratchTarget);
    _backend->FrameCanvas().ResetState();
    try {
        overlayDraw.Invoke(frame);
    } catch (const std::exception& e) {
        Log::Error(std::string("Render: overlay drawing failed: ") + e.what());
    }
    // Reached even when an overlay listener threw, so state it left half changed does not carry
    // on.
    _backend->FrameCanvas().ResetState();
    _backend->EndFrame();
    _backend->Present();
    ++_framesRendered;
}

// ---- screenshots ----

void RenderService::RequestScreenshot(const std::string& path, int64_t frame) {
    // Frames count from 1, so 0 becomes 1; a negative number becomes -1, the mark for the last
    // frame, which Finish writes.
    _shots.push_back({path, frame < 0 ? -1 : std::max<int64_t>(1, frame)});
    // The last frame is drawn once, at Finish; a numbered one needs the Render phase of its frame.
    if (frame >= 0 && _app.Headless() && !_app.RenderWanted()) {
        _app.SetRenderWanted(true);
        _renderWantedByShots = true;
    }
}

bool RenderService::FrameWanted(int64_t frameNumber) const {
    for (const Shot& s : _shots)
        if (s.frame == frameNumber) return true;
    return false;
}

void RenderService::OnRenderPhase() {
    int64_t frameNumber = static_cast<int64_t>(_app.Time().frameCount) + 1;
    // Rendering was switched on only for screenshots: draw just the frames they need.
    if (_app.Headless() && _renderWantedByShots && !FrameWanted(frameNumber)) return;
    RenderFrame();
    WriteDueShots(frameNumber);
}

void RenderService::WriteDueShots(int64_t frameNumber) {
    for (auto it = _shots.begin(); it != _shots.end();) {
        if (it->frame == frameNumber) {
            // A failed save does not stop the other shots; it is remembered until Finish reports
            // it.
            if (!_backend->Frame().SavePng(it->path)) _shotFailed = true;
            it = _shots.erase(it);
        } else {
            ++it;
        }
    }
    // Shots of the last frame do not keep rendering switched on, since Finish draws for them.
    bool numberedLeft = std::any_of(_shots.begin(), _shots.end(), [](const Shot& s) { return s.frame >= 0; });
    if (!numberedLeft && _renderWantedByShots) {
        _app.SetRenderWanted(false);
        _renderWantedByShots = false;
    }
}

// Returns false if a shot failed or was never drawn since the previous call. Both the shutdown
// event and the destructor come here; swapping the list out leaves the later call nothing to do.
bool RenderService::Finish() {
    bool ok = !_shotFailed;
    _shotFailed = false;
    std::vector<Shot> shots;
    shots.swap(_shots);
    bool drawn = false;
    for (const Shot& s : shots) {
        if (s.frame >= 0) {
            Log::Error("Screenshot: frame " + std::to_string(s.frame) + " was never drawn; " + s.path + " not written");
            ok = false;
            continue;
        }
        // Headless frames were not drawn for this shot: draw the state the last frame left.
        if (!drawn && (_app.Headless() || _framesRendered == 0)) RenderFrame();
        drawn = true;
        if (!_backend->Frame().SavePng(s.path)) ok = false;
    }
    if (_renderWantedByShots) {
        _app.SetRenderWanted(false);
        _renderWantedByShots = false;
    }
    return ok;
}

}  // namespace Engine
