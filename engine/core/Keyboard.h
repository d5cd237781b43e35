/*
 * Tracks which keys are held, plus press and release edges that stay set until BeginFrame clears
 * them. BeginFrame therefore has to run before a frame's key events are fed in, or it would wipe
 * them; held keys survive it.
 */
#pragma once
#include <bitset>

namespace Engine {

// Key states for development keys. Keys are SDL scancode numbers; the input service feeds them.
class Keyboard {
public:
    static constexpr int KeyCount = 512;
    bool Present() const { return _present; }
    void SetPresent(bool present) { _present = present; }
    bool IsDown(int key) const { return Valid(key) && _down[key]; }
    bool WasPressedThisFrame(int key) const { return Valid(key) && _pressed[key]; }
    bool WasReleasedThisFrame(int key) const { return Valid(key) && _released[key]; }
    void Press(int key) {
        if (!Valid(key)) return;
        // A repeated press of a held key makes no new edge. A press and release within one frame
        // leaves both edges set.
        if (!_down[key]) _pressed[key] = true;
        _down[key] = true;
    }
    void Release(int key) {
        if (!Valid(key)) return;
        if (_down[key]) _released[key] = true;
        _down[key] = false;
    }
    void BeginFrame() {
        _pressed.reset();
        _released.reset();
    }

private:
    static bool Valid(int key) { return key >= 0 && key < KeyCount; }
    bool _present = false;
    std::bitset<KeyCount> _down, _pressed, _released;
};

}  // namespace Engine
