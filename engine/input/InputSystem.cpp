/*
 * Turns window events, a touch script and injected events into one pointer, key presses and
 * control values for the actions. ProcessFrame runs once a frame and takes the three sources in
 * that order. Whatever the source, pointer input ends in Down, Move or Up, which update the
 * pointer state, raise the raw event and then call FeedControl unless a listener has claimed the
 * press. FeedControl passes the value to the bound actions of the built-in asset and of the added
 * ones.
 */
#include "input/InputSystem.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <utility>

#include <SDL.h>
#include "serialization/Json.h"


namespace Engine {

InputSystem::InputSystem(Application& app)
    : _app(app),
      _actions(InputActionAsset::CreateTouchControls()),
      _screen(static_cast<float>(app.Config().windowWidth), static_cast<float>(app.Config().windowHeight)) {
    _hook = app.AddHook(FramePhase::Input, [this] { ProcessFrame(); });
}

// The hook calls into this object, so it has to go before the members it uses.
InputSystem::~InputSystem() { _hook.Dispose(); }

InputSystem& InputSystem::Get() { return Application::Current().GetService<InputSystem>(); }

// The built-in asset and repeats are ignored, since FeedControl would otherwise feed the same
// action twice for one event. Only the address is kept, so the asset must be removed before it is
// destroyed.
void InputSystem::AddAsset(InputActionAsset& asset) {
    if (&asset == _actions.get()) return;
    if (std::find(_extraAssets.begin(), _extraAssets.end(), &asset) == _extraAssets.end())
        _extraAssets.push_back(&asset);
}

void InputSystem::RemoveAsset(InputActionAsset& asset) {
    _extraAssets.erase(std::remove(_extraAssets.begin(), _extraAssets.end(), &asset), _extraAssets.end());
}

void InputSystem::InjectPointerDown(Vector2 position) { _injected.push_back({Op::Down, position}); }
void InputSystem::InjectPointerMove(Vector2 position) { _injected.push_back({Op::Move, position}); }
void InputSystem::InjectPointerUp(Vector2 position) { _injected.push_back({Op::Up, position}); }
void InputSystem::InjectKey(int scancode, bool down) {
    _injected.push_back({down ? Op::KeyDown : Op::KeyUp, {}, scancode});
}

void InputSystem::ProcessFrame() {
    // Cleared before any source runs; Move sets it, and the end of this method uses it to see
    // whether the drag stood still.
    _movedThisFrame = false;
    PollSdl();

    if (TouchScriptActive()) {
        const auto& time = _app.Time();
        // The time at the start of this frame, so t 0 and frame 0 are the same frame.
        const double elapsed = time.unscaledTime - time.unscaledDeltaTime - _scriptStartTime;
        // When the script starts with the next frame, the unsigned difference wraps and the cast
        // makes it -1 (100 - 101), so an event for frame 0 is not due yet.
        const int64_t frame = static_cast<int64_t>(time.frameCount - _scriptStartFrame);
        while (TouchScriptActive()) {
            const ScriptEvent& e = _script[_scriptNext];
            // An event with a frame number goes by frames, any other by seconds. The small margin
            // absorbs rounding: at 0.0999999 s an event for 0.1 is due.
            bool due = e.frame >= 0 ? frame >= e.frame : elapsed + 1e-6 >= e.t;
            // Stopping at the first event that is not due keeps list order: an event at 0.5 s
            // listed after one at 1 s waits for it.
            if (!due) break;
            // Advance before applying: a callback may load a new script, which resets the index to
            // 0, and a later increment would skip its first event. Apply gets a copy for the same
            // reason, as `e` may be gone by then.
            ++_scriptNext;
            Apply({e.op, e.position});
        }
    }

    // Taking the queue out first lets callbacks inject more events without disturbing this loop;
    // those wait for the next frame.
    auto injected = std::move(_injected);
    _injected.clear();
    for (const Queued& q : injected) Apply(q);

    // Feeds the zero only once. After a frame that moved by (3, 0), the first still frame feeds
    // (0, 0); in the next one _delta is already zero and nothing is sent.
    if (!_movedThisFrame && (_delta.x != 0.f || _delta.y != 0.f)) {
        _delta = {};
        FeedControl(InputControls::PointerDelta, _delta);
    }
}

void InputSystem::PollSdl() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
#if !defined(__ANDROID__) && !defined(__IPHONEOS__)
    if (!_app.Headless()) _app.GetKeyboard().SetPresent(true);
#endif
    bool movePending = false;
    Vector2 pendingMove;
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleSdl(e, movePending, pendingMove);
    // Applies the movement still pending once the event queue is empty.
    if (movePending) Move(pendingMove);
}

// Falls back to the last known size when the window is gone or reports an empty size, so positions
// are never scaled or flipped with a zero from the window.
Vector2 InputSystem::WindowSize(uint32_t windowId) const {
    if (SDL_Window* w = SDL_GetWindowFromID(windowId)) {
        int width = 0, height = 0;
        SDL_GetWindowSize(w, &width, &height);
        if (width > 0 && height > 0) return {static_cast<float>(width), static_cast<float>(height)};
    }
    return _screen;
}

void InputSystem::HandleSdl(const SDL_Event& e, bool& movePending, Vector2& pendingMove) {
    // Movements merge until something else happens to the pointer.
    auto flushMove = [&] {
        if (movePending) Move(pendingMove);
        movePending = false;
    };
    switch (e.type) {
        case SDL_QUIT: _app.Quit(); break;
        case SDL_KEYDOWN:
            // Holding a key makes SDL repeat the event; only the first one counts as a press.
            if (!e.key.repeat) {
                _app.GetKeyboard().SetPresent(true);
                _app.GetKeyboard().Press(static_cast<int>(e.key.keysym.scancode));
            }
            break;
        case SDL_KEYUP: _app.GetKeyboard().Release(static_cast<int>(e.key.keysym.scancode)); break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                _screen = {static_cast<float>(e.window.data1), static_cast<float>(e.window.data2)};
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Touches also arrive as synthetic mouse events; the finger events handle those.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            // The size is refreshed first because the flip needs it: SDL counts y from the top, so
            // y 100 in a window 600 high becomes 500.
            _screen = WindowSize(e.button.windowID);
            Vector2 p{static_cast<float>(e.button.x), _screen.y - static_cast<float>(e.button.y)};
            // The pending movement happened before this button event, so it must be applied first;
            // otherwise movement before a press would count as part of the drag.
            flushMove();
            if (e.type == SDL_MOUSEBUTTONDOWN) Down(p);
            else Up(p);
            break;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            _screen = WindowSize(e.motion.windowID);
            pendingMove = {static_cast<float>(e.motion.x), _screen.y - static_cast<float>(e.motion.y)};
            movePending = true;
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            _screen = WindowSize(e.tfinger.windowID);
            // SDL gives finger positions as fractions of the window: (0.25, 0.1) in 800 x 600
            // becomes (200, 540) after the flip.
            Vector2 p{e.tfinger.x * _screen.x, (1.f - e.tfinger.y) * _screen.y};
            const int64_t id = static_cast<int64_t>(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                if (_finger >= 0) break;  // one finger plays; the others are ignored
                _finger = id;
                flushMove();
                Down(p);
            } else if (id == _finger) {
                if (e.type == SDL_FINGERMOTION) {
                    pendingMove = p;
                    movePending = true;
                } else {
                    flushMove();
                    Up(p);
                    // Frees the pointer for the next finger that goes down; fingers already
                    // resting on the screen stay ignored.
                    _finger = -1;
                }
            }
            break;
        }
        default: break;
    }
}

void InputSystem::Apply(const Queued& q) {
    switch (q.op) {
        case Op::Down: Down(q.position); break;
        case Op::Move: Move(q.position); break;
        case Op::Up: Up(q.position); break;
        case Op::KeyDown:
            _app.GetKeyboard().SetPresent(true);
            _app.GetKeyboard().Press(q.key);
            break;
        case Op::KeyUp: _app.GetKeyboard().Release(q.key); break;
    }
}

// A press while the pointer is already down, say from another source, becomes a move, so one press
// is always matched by one release.
void InputSystem::Down(Vector2 position) {
    if (_pressed) {
        Move(position);
        return;
    }
    _position = position;
    // Set before the event is raised, because ClaimPointer copies _pressed: a listener claiming
    // earlier would claim nothing. The old claim is cleared first for the same reason.
    _pressed = true;
    _claimed = false;
    pointerDown.Invoke(PointerEvent{PointerEvent::Type::Down, position, {}, true});
    if (_claimed) return;
    // Position goes before press, so a callback on the press already reads where it happened.
    FeedControl(InputControls::PointerPosition, _position);
    FeedControl(InputControls::PointerPress, {1.f, 0.f});
}

// Going from (10, 10) to (13, 14) gives the delta (3, 4); a move to the same place raises nothing.
// Without a press the actions get the position but no delta.
void InputSystem::Move(Vector2 position) {
    Vector2 delta = position - _position;
    if (delta.x == 0.f && delta.y == 0.f) return;
    _position = position;
    pointerMove.Invoke(PointerEvent{PointerEvent::Type::Move, position, delta, _pressed});
    if (_claimed) return;
    FeedControl(InputControls::PointerPosition, _position);
    if (_pressed) {
        _delta = delta;
        _movedThisFrame = true;
        FeedControl(InputControls::PointerDelta, _delta);
    }
}

void InputSystem::Up(Vector2 position) {
    if (!_pressed) return;
    // The last stretch up to the release point is handled while still pressed, so it counts as
    // part of the drag.
    Move(position);
    _pressed = false;
    pointerUp.Invoke(PointerEvent{PointerEvent::Type::Up, position, {}, false});
    // Ends the claim with the press. The actions never saw a claimed press, so they get no release
    // either.
    if (std::exchange(_claimed, false)) return;
    FeedControl(InputControls::PointerPress, {0.f, 0.f});
}

void InputSystem::FeedControl(const char* control, Vector2 value) {
    const uint64_t frame = _app.Time().frameCount;
    auto feedAsset = [&](InputActionAsset& asset) {
        for (auto& map : asset.Maps())
            for (auto& action : map->Actions())
                if (action->IsBoundTo(control)) action->Feed(value, frame);
    };
    feedAsset(*_actions);
    // A callback may add or remove assets: walk a copy.
    auto extras = _extraAssets;
    // An asset removed by an earlier callback may already be destroyed, so each pointer is looked
    // up in the live list before it is used.
    for (InputActionAsset* a : extras)
        if (std::find(_extraAssets.begin(), _extraAssets.end(), a) != _extraAssets.end()) feedAsset(*a);
}

void InputSystem::LoadTouchScript(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + ": cannot open the touch script");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LoadTouchScript(ParseJsonFile(text, path), path);
}

void InputSystem::LoadTouchScript(const Json& json, const std::string& source) {
    auto fail = [&](const std::string& field, const std::string& what) {
        throw std::runtime_error(source + ": " + field + ": " + what);
    };
    // Accepts either the bare list or an object that holds it under "events".
    const Json* list = &json;
    if (json.is_object() && json.contains("events")) list = &json["events"];
    if (!list->is_array()) fail("events", "expected a list of touch events");
    std::vector<ScriptEvent> events;
    for (size_t i = 0; i < list->size(); ++i) {
        const auto& e = (*list)[i];
        const std::string f = "events[" + std::to_string(i) + "]";
        if (!e.is_object()) fail(f, "expected an object");
        ScriptEvent se;
        auto type = e.find("type");
        std::string t = type != e.end() && type->is_string() ? type->get<std::string>() : "";
        if (t == "down") se.op = Op::Down;
        else if (t == "move") se.op = Op::Move;
        else if (t == "up") se.op = Op::Up;
        else fail(f + ".type", "expected \"down\", \"move\" or \"up\"");
        // When an entry has both, "t" wins and `frame` stays -1, which tells ProcessFrame to go by
        // time.
        if (auto time = e.find("t"); time != e.end()) {
            if (!time->is_number() || time->get<double>() < 0) fail(f + ".t", "expected seconds >= 0");
            se.t = time->get<double>();
        } else if (auto frame = e.find("frame"); frame != e.end()) {
            if (!frame->is_number_integer() || frame->get<int64_t>() < 0) fail(f + ".frame", "expected a frame >= 0");
            se.frame = frame->get<int64_t>();
        } else {
            fail(f, "needs \"t\" or \"frame\"");
        }
        for (const char* axis : {"x", "y"}) {
            auto v = e.find(axis);
            // Written as a negated comparison so that NaN fails too.
            if (v == e.end() || !v->is_number() || !(std::fabs(v->get<double>()) <= 1e6))
                fail(f + "." + axis, "expected a number of pixels");
        }
        se.position = {e["x"].get<float>(), e["y"].get<float>()};
        events.push_back(se);
    }
    // Replaced only after every entry has passed, so a bad script leaves the current one playing.
    _script = std::move(events);
    _scriptNext = 0;
    // Loaded between frames at 2.0 s, with a next frame of 0.016 s, ProcessFrame gets 2.016 -
    // 0.016 - 2.0 = 0 for that frame.
    _scriptStartTime = _app.Time().unscaledTime;
    // Loaded during a frame, the script starts with the next one.
    _scriptStartFrame = _app.Time().frameCount + (_app.InFrame() ? 1 : 0);
}

}  // namespace Engine
