#pragma once
#include <memory>
#include <string>
#include <vector>

#include "serialization/JsonFwd.h"

#include "core/Application.h"
#include "core/Event.h"
#include "core/Math.h"
#include "input/InputActionMap.h"

union SDL_Event;

namespace Engine {

// A pointer event in screen pixels, origin at the bottom left, y up.
struct PointerEvent {
    enum class Type { Down, Move, Up };
    Type type = Type::Move;
    Vector2 position;
    Vector2 delta;         // movement since the previous pointer event
    bool pressed = false;  // the pointer is down (after a Down, during a drag)
};

// Reads the player's input in the Input phase and feeds the action assets: the window's SDL
// events (mouse left button and the first finger are one pointer; quitting ends the app;
// keys go to the application's Keyboard), a touch script, and events tests inject. Headless
// runs without SDL video read no SDL events.
//
// The pointer drives the controls "<Pointer>/press" (1 while down), "<Pointer>/position" and
// "<Pointer>/delta" (movement while down; consecutive window movements in one frame are merged,
// and it returns to zero, canceling, on the first frame without movement).
class InputSystem : public Service {
public:
    explicit InputSystem(Application& app);
    ~InputSystem() override;
    static InputSystem& Get();

    // The touch controls (map "Touch"), fed always; enable them to use them.
    InputActionAsset& Actions() { return *_actions; }
    // Further assets fed by the same controls, for as long as they are added.
    void AddAsset(InputActionAsset& asset);
    void RemoveAsset(InputActionAsset& asset);

    // The window's size in pixels (the configured size until a window reports another).
    Vector2 ScreenSize() const { return _screen; }
    void SetScreenSize(Vector2 size) { _screen = size; }
    Vector2 PointerPosition() const { return _position; }
    bool IsPointerDown() const { return _pressed; }

    // Raw pointer events, before the actions see them (the UI listens here). Listeners run
    // under the task owner of the code that added them.
    OwnedEvent<const PointerEvent&> pointerDown;
    OwnedEvent<const PointerEvent&> pointerMove;
    OwnedEvent<const PointerEvent&> pointerUp;
    // Called by a pointerDown listener that takes the press (the UI, over one of its elements):
    // the actions see nothing of it, neither the press nor its drag, until the pointer is up, so a
    // tap on a button never reaches the game under it.
    void ClaimPointer() { _claimed = _pressed; }
    bool IsPointerClaimed() const { return _claimed; }

    // Queued and applied in order in the next Input phase. Positions in screen pixels, y up.
    void InjectPointerDown(Vector2 position);
    void InjectPointerMove(Vector2 position);
    void InjectPointerUp(Vector2 position);
    void InjectKey(int scancode, bool down);

    // A JSON list of {"t": seconds | "frame": n, "type": "down" | "move" | "up", "x": px, "y": px}
    // (screen pixels, y up), or {"events": [...]}. Times count from the first frame after the
    // load (t 0 = frame 0); events play in list order, each once it is due. Throws
    // std::runtime_error naming the file and the field on bad input.
    void LoadTouchScript(const std::string& path);
    void LoadTouchScript(const Json& json, const std::string& source);
    bool TouchScriptActive() const { return _scriptNext < _script.size(); }

    // The Input phase.
    void ProcessFrame();

private:
    enum class Op { Down, Move, Up, KeyDown, KeyUp };
    struct Queued {
        Op op;
        Vector2 position;
        int key = 0;
    };
    struct ScriptEvent {
        Op op;
        Vector2 position;
        double t = -1.0;
        int64_t frame = -1;
    };

    void PollSdl();
    void HandleSdl(const SDL_Event& e, bool& movePending, Vector2& pendingMove);
    Vector2 WindowSize(uint32_t windowId) const;
    void Apply(const Queued& q);
    void Down(Vector2 position);
    void Move(Vector2 position);
    void Up(Vector2 position);
    void FeedControl(const char* control, Vector2 value);

    Application& _app;
    std::unique_ptr<InputActionAsset> _actions;
    std::vector<InputActionAsset*> _extraAssets;
    Vector2 _screen;
    Vector2 _position;
    Vector2 _delta;
    bool _pressed = false;
    bool _claimed = false;
    bool _movedThisFrame = false;
    int64_t _finger = -1;
    std::vector<Queued> _injected;
    std::vector<ScriptEvent> _script;
    size_t _scriptNext = 0;
    double _scriptStartTime = 0.0;
    uint64_t _scriptStartFrame = 0;
    Subscription _hook;
};

}  // namespace Engine
